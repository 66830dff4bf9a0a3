#include "contacts/contact_name_cache.h"

#include <unicode/uchar.h>

#include "demo/demo_data.h"
#include "text/grapheme_prefix.h"
#include "text/unicode_text.h"

namespace vibeloom {
namespace {

// Far beyond any real name; a source with a megabyte "name" cannot make every
// screen and prompt that shows it enormous.
constexpr std::size_t kMaxNameCharacters = 200;
constexpr std::size_t kMaxNameBytes = 800;

bool isNumericCharacter(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void addPhoneKeys(std::unordered_map<std::string, std::string>& map, const std::string& digits,
                  const std::string& name) {
    map[digits] = name;
    if (digits.size() == 10) map["1" + digits] = name;
    if (digits.size() == 11 && digits[0] == '1') map[digits.substr(1)] = name;
}

}  // namespace

ContactNameCache& ContactNameCache::shared() {
    static ContactNameCache instance;  // created once, thread-safely
    return instance;
}

std::string ContactNameCache::emailKey(std::string_view address) {
    return text::lowercase(text::trimWhitespaceAndNewlines(address));
}

std::string ContactNameCache::numericCharacters(std::string_view value) {
    std::string digits;
    bool ascii = true;
    for (char c : value) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    if (ascii) return digits;
    digits.clear();
    for (char32_t c : text::toCodePoints(value)) {
        if (isNumericCharacter(c)) text::appendCodePoint(digits, c);
    }
    return digits;
}

std::string contactDisplayName(const contacts::ContactRecord& contact) {
    std::string name = text::trimWhitespaceAndNewlines(contact.givenName + " " + contact.familyName);
    if (name.empty()) name = text::trimWhitespaceAndNewlines(contact.organizationName);
    if (name.empty()) return "Unknown";
    // Every title, table and prompt that shows this name gets the cut one.
    return std::string(text::graphemePrefix(name, kMaxNameCharacters, kMaxNameBytes));
}

void ContactNameCache::setAddressBook(std::shared_ptr<const contacts::AddressBook> addressBook) {
    std::lock_guard guard(lock_);
    addressBook_ = std::move(addressBook);
}

std::shared_ptr<const contacts::AddressBook> ContactNameCache::addressBook() const {
    std::lock_guard guard(lock_);
    return addressBook_;
}

bool ContactNameCache::isWarm() const {
    std::lock_guard guard(lock_);
    return warmed_;
}

void ContactNameCache::invalidate() {
    std::lock_guard guard(lock_);
    warmed_ = false;
    ++generation_;
    ++namesVersion_;
    map_.clear();
    lastWarmUpError_.clear();
}

std::string ContactNameCache::lastWarmUpError() const {
    std::lock_guard guard(lock_);
    return lastWarmUpError_;
}

uint64_t ContactNameCache::namesVersion() const {
    std::lock_guard guard(lock_);
    return namesVersion_;
}

uint64_t ContactNameCache::addWarmUpListener(WarmUpListener listener) {
    std::lock_guard guard(listenersLock_);
    const uint64_t id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ContactNameCache::removeWarmUpListener(uint64_t id) {
    std::lock_guard guard(listenersLock_);
    listeners_.erase(id);
}

void ContactNameCache::notifyWarmUpListeners() {
    std::lock_guard guard(listenersLock_);
    for (const auto& [id, listener] : listeners_) listener();
}

void ContactNameCache::endWarming() {
    warming_ = false;
    warmingEnded_.notify_all();
}

void ContactNameCache::setLookupOnlyThread(std::thread::id thread) {
    std::lock_guard guard(lock_);
    lookupOnlyThread_ = thread;
}

ContactNameCache::NameMap ContactNameCache::readAddressBook(const contacts::AddressBook& addressBook,
                                                           std::string& error) {
    NameMap collected;
    const bool ok = addressBook.enumerateContacts(
        [&collected](const contacts::ContactRecord& contact) {
            const std::string name = contactDisplayName(contact);
            if (name == "Unknown") return;
            for (const auto& email : contact.emailAddresses) {
                std::string key = emailKey(email);
                if (!key.empty()) collected[std::move(key)] = name;
            }
            for (const auto& phone : contact.phoneNumbers) {
                const std::string digits = numericCharacters(phone);
                if (!digits.empty()) addPhoneKeys(collected, digits, name);
            }
        },
        &error);
    // A failed walk leaves nothing half-read behind.
    if (!ok) {
        collected.clear();
        if (error.empty()) error = "the contacts source cannot be read";
    }
    return collected;
}

void ContactNameCache::warmIfNeeded() {
    {
        std::unique_lock guard(lock_);
        if (warmed_) return;
        if (warming_) {
            // Names read off the UI thread (profiles, prompts) must not
            // depend on which thread happened to start the read.
            if (lookupOnlyThread_ != std::this_thread::get_id()) {
                warmingEnded_.wait(guard, [this] { return !warming_; });
            }
            return;
        }
        warming_ = true;
    }
    // The loop reads again when an invalidation (a new source, a revoked
    // permission) arrived during the read, so stale names are never stored.
    for (;;) {
        std::shared_ptr<const contacts::AddressBook> source;
        uint64_t generation = 0;
        {
            std::lock_guard guard(lock_);
            if (!addressBook_ ||
                addressBook_->authorizationStatus() != contacts::AuthorizationStatus::Authorized) {
                map_.clear();
                endWarming();
                return;
            }
            source = addressBook_;
            generation = generation_;
        }
        NameMap fresh;
        std::string error;
        try {
            fresh = readAddressBook(*source, error);
        } catch (const std::exception& e) {
            fresh.clear();
            error = e.what();
        }
        {
            std::lock_guard guard(lock_);
            const bool stillAuthorized =
                addressBook_ == source &&
                source->authorizationStatus() == contacts::AuthorizationStatus::Authorized;
            if (generation != generation_ || !stillAuthorized) continue;
            map_ = std::move(fresh);
            lastWarmUpError_ = std::move(error);
            warmed_ = true;
            ++namesVersion_;
            endWarming();
        }
        notifyWarmUpListeners();
        return;
    }
}

bool ContactNameCache::mayWarmOnThisThread() const {
    std::lock_guard guard(lock_);
    return lookupOnlyThread_ != std::this_thread::get_id();
}

std::optional<std::string> ContactNameCache::lookup(const std::string& key) const {
    std::lock_guard guard(lock_);
    const auto found = map_.find(key);
    if (found == map_.end()) return std::nullopt;
    return found->second;
}

std::string ContactNameCache::displayName(std::string_view handle) {
    if (mayWarmOnThisThread()) warmIfNeeded();
    std::string trimmed = text::trimWhitespaceAndNewlines(handle);
    if (trimmed.empty()) return "Unknown";
    if (trimmed == "Me") return trimmed;
    if (auto demoName = demo::demoNameForHandle(trimmed)) return std::string(*demoName);

    if (trimmed.find('@') != std::string::npos) {
        return lookup(text::lowercase(trimmed)).value_or(trimmed);
    }
    const std::string digits = numericCharacters(trimmed);
    if (digits.empty()) return trimmed;
    if (auto name = lookup(digits)) return *name;
    if (digits.size() == 10) {
        if (auto name = lookup("1" + digits)) return *name;
    }
    if (digits.size() == 11 && digits[0] == '1') {
        if (auto name = lookup(digits.substr(1))) return *name;
    }
    return trimmed;
}

}  // namespace vibeloom
