// Known answers for the key derivation and key unwrap as we call OpenSSL:
// a wrong digest, length or argument order fails these.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_crypto.h"
#include "backup/keybag.h"

namespace vibeloom::backup {
namespace {

// Each pair of digits becomes one byte, so "0c60" gives 0x0c, 0x60. The loop condition drops a
// lone last digit, and stoi takes either letter case, which the vectors below mix.
std::vector<unsigned char> fromHex(std::string_view hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Copies by length, not up to a terminator, so zero bytes inside the text survive.
std::vector<unsigned char> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Copies the secret into a plain vector, which gtest can compare and print when an expectation
// fails.
std::vector<unsigned char> toVector(const SecretBytes& secret) {
    return {secret.data(), secret.data() + secret.size()};
}

// The views point at string literals, which live as long as the program, so a case owns nothing.
struct Pbkdf2Case {
    Digest digest;
    std::string_view password, salt;
    uint32_t iterations;
    std::string_view expected;
};

TEST(BackupCrypto, Pbkdf2MatchesPublishedVectors) {
    using namespace std::string_view_literals;
    // The length of the expected text sets how many bytes are asked for: 40 digits ask for 20, 50
    // for 25. The 25-byte and the 64-byte answers are longer than one digest (20 and 32 bytes), so
    // they also cover a second output block. The row with zero bytes needs its sv suffixes:
    // without them the view would end at the first zero and hold just "pass" and "sa".
    const Pbkdf2Case cases[] = {
        // RFC 6070 (HMAC-SHA1)
        {Digest::Sha1, "password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {Digest::Sha1, "password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {Digest::Sha1, "password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {Digest::Sha1, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {Digest::Sha1, "pass\0word"sv, "sa\0lt"sv, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
        // RFC 7914 section 11 (HMAC-SHA256)
        {Digest::Sha256, "passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Pbkdf2Case& c : cases) {
        const std::vector<unsigned char> expected = fromHex(c.expected);
        EXPECT_EQ(toVector(pbkdf2(c.digest, bytesOf(c.password), bytesOf(c.salt), c.iterations,
                                  expected.size())),
                  expected)
            << c.password << " / " << c.iterations;
    }
}

TEST(BackupCrypto, KeyUnwrapMatchesRfc3394AndRefusesAWrongKey) {
    // One long key and one long plaintext serve all the cases, each of which takes a prefix of
    // both.
    const std::string_view kek = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    const std::string_view data =
        "00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F";
    // The wrapped form is eight bytes longer than the data, the room key wrap needs for its
    // integrity check: 16 bytes of data give 48 hex digits, or 24 bytes.
    struct Case {
        size_t kekBytes, dataBytes;
        std::string_view wrapped;
    };
    const Case cases[] = {
        {16, 16, "1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE5"},
        {24, 16, "96778B25AE6CA435F92B5B97C050AED2468AB8A17AD84E5D"},
        {32, 16, "64E8C3F9CE0F5BA263E9777905818A2A93C8191E7D6E8AE7"},
        {24, 24, "031D33264E15D33268F24EC260743EDCE1C6C7DDEE725A936BA814915C6762D2"},
        {32, 24, "A8F9BC1612C68B3FF6E6F4FBE30E71E4769C8B80A32CB8958CD5D17D6B254DA1"},
        {32, 32,
         "28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21"},
    };
    for (const Case& c : cases) {
        // Two digits make a byte, so a 24-byte key takes the first 48 digits.
        const std::vector<unsigned char> kekBytes = fromHex(kek.substr(0, 2 * c.kekBytes));
        const SecretBytes key(kekBytes.data(), kekBytes.size());
        const std::optional<SecretBytes> plain = unwrapKey(key, fromHex(c.wrapped));
        // Has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(plain) << c.kekBytes << "/" << c.dataBytes;
        EXPECT_EQ(toVector(*plain), fromHex(data.substr(0, 2 * c.dataBytes)));

        // One flipped bit in a copy of the key is enough to fail the integrity check. The right
        // key stays untouched for the damaged data below, so each refusal has a single cause.
        std::vector<unsigned char> otherKek = kekBytes;
        otherKek.back() ^= 1;
        EXPECT_FALSE(unwrapKey(SecretBytes(otherKek.data(), otherKek.size()), fromHex(c.wrapped)));
        std::vector<unsigned char> damaged = fromHex(c.wrapped);
        damaged[damaged.size() / 2] ^= 0x80;
        EXPECT_FALSE(unwrapKey(key, damaged));
    }
}

TEST(BackupCrypto, CbcDecryptsAnyRunOfBlocksFromTheOneBefore) {
    // AES-256-CBC of sixteen blocks, encrypted here with OpenSSL's own one-shot API.
    std::vector<unsigned char> keyBytes(32);
    for (size_t i = 0; i < keyBytes.size(); ++i)
        keyBytes[i] = static_cast<unsigned char>(i * 7 + 1);
    std::vector<unsigned char> plain(16 * kAesBlock);
    // 31 is odd, so the 256 values are all different modulo 256. No two blocks are alike, and
    // output from a wrong offset cannot match by chance.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 31 + 3);
    // One block of slack, since an update may in general write up to a block more than it is
    // given.
    std::vector<unsigned char> cipher(plain.size() + kAesBlock);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const unsigned char zero[kAesBlock] = {};
    int written = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, keyBytes.data(), zero), 1);
    // The input is whole blocks, so with padding off the update writes all the ciphertext and no
    // final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    ASSERT_EQ(EVP_EncryptUpdate(context, cipher.data(), &written, plain.data(),
                                static_cast<int>(plain.size())),
              1);
    EVP_CIPHER_CTX_free(context);

    CbcDecryptor decryptor(SecretBytes(keyBytes.data(), keyBytes.size()));
    // One decryptor serves all the runs, and they jump back and forth, so chaining state left over
    // from an earlier call would show up as a wrong first block.
    for (const auto& [first, count] :
         {std::pair<size_t, size_t>{0, 16}, {5, 3}, {15, 1}, {1, 1}, {0, 1}}) {
        // CBC combines each decrypted block with the ciphertext block before it. A run from block
        // 5 therefore starts with ciphertext bytes 64 to 79 as its vector, while block 0 keeps the
        // zero vector used for encrypting.
        unsigned char iv[kAesBlock] = {};
        if (first > 0)
            std::copy_n(cipher.data() + (first - 1) * kAesBlock, kAesBlock, iv);
        std::vector<unsigned char> out(count * kAesBlock);
        decryptor.decrypt(iv, cipher.data() + first * kAesBlock, out.size(), out.data());
        EXPECT_TRUE(std::equal(out.begin(), out.end(),
                               plain.begin() + static_cast<long>(first * kAesBlock)))
            << first << "+" << count;
    }
}

TEST(BackupCrypto, KeybagNeedsItsDerivationParameters) {
    // Builds one keybag entry: the name, the value's length as four bytes with the highest first,
    // then the value. A 40-byte value gets the length bytes 0, 0, 0, 40.
    auto tag = [](std::string_view name, std::vector<unsigned char> value) {
        std::vector<unsigned char> out(name.begin(), name.end());
        const auto size = static_cast<uint32_t>(value.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(size >> shift));
        out.insert(out.end(), value.begin(), value.end());
        return out;
    };
    auto join = [](std::initializer_list<std::vector<unsigned char>> parts) {
        std::vector<unsigned char> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const auto header =
        join({tag("VERS", {0, 0, 0, 4}), tag("UUID", std::vector<unsigned char>(16, 1)),
              tag("SALT", std::vector<unsigned char>(20, 2)), tag("ITER", {0, 0, 0, 1})});
    // A second UUID entry opens the class key, after the one that belongs to the header.
    const auto classKey =
        join({tag("UUID", std::vector<unsigned char>(16, 3)), tag("CLAS", {0, 0, 0, 3}),
              tag("WRAP", {0, 0, 0, 2}), tag("WPKY", std::vector<unsigned char>(40, 4))});
    EXPECT_TRUE(Keybag::parse(join({header, classKey})));
    EXPECT_FALSE(Keybag::parse(header)) << "no class key";
    EXPECT_FALSE(Keybag::parse(join({header, tag("DPIC", {0, 0, 0, 9}), classKey})))
        << "DPIC without DPSL";
    // A password's wrap of an AES key is 24, 32 or 40 bytes; any other size
    // is damage, not a wrong password.
    for (const std::size_t size : {0, 16, 39, 48, 24, 32, 40}) {
        // The accepted sizes are an AES key of 16, 24 or 32 bytes plus the eight that wrapping
        // adds. 16 and 48 are multiples of eight too, so checking for that alone would not pass.
        const auto sized =
            join({tag("UUID", std::vector<unsigned char>(16, 3)), tag("CLAS", {0, 0, 0, 3}),
                  tag("WRAP", {0, 0, 0, 2}), tag("WPKY", std::vector<unsigned char>(size, 4))});
        EXPECT_EQ(Keybag::parse(join({header, sized})).has_value(),
                  size == 24 || size == 32 || size == 40)
            << "WPKY of " << size << " bytes";
    }
    // The last entry still announces 40 bytes but only 39 are left, so the parser has to compare
    // the length with what remains.
    auto truncated = join({header, classKey});
    truncated.pop_back();
    EXPECT_FALSE(Keybag::parse(truncated));
}

}  // namespace
}  // namespace vibeloom::backup
