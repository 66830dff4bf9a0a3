/*
 * Builds a table from e-mail and phone keys to display names and hands out views of it. A warm-up
 * notes the source and generation under lock_, reads with the lock released, then publishes the
 * finished table only if both still hold and access is still granted. Stored and queried keys must
 * go through the same normalisation, or lookups miss.
 */
#include "contacts/contact_name_cache.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "text/grapheme_prefix.h"
#include "text/unicode_text.h"

namespace vibeloom::inline contacts {
namespace {

// Far beyond any real name; a source with a megabyte "name" cannot make every
// screen and prompt that shows it enormous.
constexpr std::size_t kMaxNameCharacters = 200;
// One grapheme can carry many combining marks, so the character limit alone does not bound the
// size.
constexpr std::size_t kMaxNameBytes = 800;

// Outside ASCII the Unicode category decides, so superscripts and Roman numeral signs count as
// well as decimal digits.
bool isNumericCharacter(char32_t c) {
    if (c < 0x80)
        return c >= '0' && c <= '9';
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

// A North American number is found with or without its country code 1:
// both forms are kept, and looked up, as the ten digits.
std::string ContactNameCache::lookupKey(std::string key) {
    const bool digitsOnly =
        std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    // 12025550123 becomes 2025550123, while 442079460000 has twelve digits and stays whole. E-mail
    // keys pass through too; any non-digit leaves them unchanged.
    if (digitsOnly && key.size() == 11 && key[0] == '1')
        key.erase(0, 1);
    return key;
}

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
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    if (ascii)
        return digits;
    // The second pass starts again from the first character, so digits gathered before the
    // non-ASCII byte must go, or they would appear twice. Non-ASCII digits are kept as they are,
    // not mapped to 0-9.
    digits.clear();
    for (char32_t c : text::toCodePoints(value)) {
        if (isNumericCharacter(c))
            text::appendCodePoint(digits, c);
    }
    return digits;
}

std::string contactDisplayName(const contacts::ContactRecord& contact) {
    std::string name =
        text::trimWhitespaceAndNewlines(contact.givenName + " " + contact.familyName);
    if (name.empty())
        name = text::trimWhitespaceAndNewlines(contact.organizationName);
    // readAddressBook compares against this exact text to skip nameless contacts, so change both
    // together.
    if (name.empty())
        return "Unknown";
    // Every title, table and prompt that shows this name gets the cut one.
    return std::string(text::graphemePrefix(name, kMaxNameCharacters, kMaxNameBytes));
}

// Swaps the source only: a warm cache keeps its old names until invalidate() is called, while a
// running warm-up notices the different pointer and reads again.
void ContactNameCache::setAddressBook(std::shared_ptr<const contacts::AddressBook> addressBook) {
    threads::MutexLock guard(lock_);
    addressBook_ = std::move(addressBook);
}

std::shared_ptr<const contacts::AddressBook> ContactNameCache::addressBook() const {
    threads::MutexLock guard(lock_);
    return addressBook_;
}

bool ContactNameCache::isWarm() const {
    threads::MutexLock guard(lock_);
    return warmed_;
}

std::size_t ContactNameCache::contactsLeftOut() const {
    threads::MutexLock guard(lock_);
    return names_ ? names_->contactsLeftOut() : 0;
}

void ContactNameCache::invalidate() {
    threads::MutexLock guard(lock_);
    warmed_ = false;
    // Makes a read in progress fail its generation check. warming_ stays untouched, because the
    // reading thread still owns it and will clear it.
    ++generation_;
    ++namesVersion_;
    names_.reset();
    lastWarmUpError_.clear();
}

std::string ContactNameCache::lastWarmUpError() const {
    threads::MutexLock guard(lock_);
    return lastWarmUpError_;
}

uint64_t ContactNameCache::namesVersion() const {
    threads::MutexLock guard(lock_);
    return namesVersion_;
}

uint64_t ContactNameCache::addWarmUpListener(WarmUpListener listener) {
    threads::MutexLock guard(listenersLock_);
    const uint64_t id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ContactNameCache::removeWarmUpListener(uint64_t id) {
    threads::MutexLock guard(listenersLock_);
    listeners_.erase(id);
}

// Holding listenersLock_ through the calls is what makes removal wait for them, so a listener must
// not add or remove listeners itself.
void ContactNameCache::notifyWarmUpListeners() {
    threads::MutexLock guard(listenersLock_);
    for (const auto& [id, listener] : listeners_) listener();
}

// The warm-up has to pass here on every way out, or waiting threads would sleep forever.
void ContactNameCache::endWarming() {
    warming_ = false;
    warmingEnded_.notify_all();
}

contacts::ContactNameIndex ContactNameCache::readAddressBook(
    const contacts::AddressBook& addressBook, std::string& error) {
    contacts::ContactNameIndex collected;
    std::vector<std::string> keys;
    const bool ok = addressBook.enumerateContacts(
        [&collected, &keys](const contacts::ContactRecord& contact) {
            const std::string name = contactDisplayName(contact);
            // Left out so that its handles show as themselves instead of as "Unknown".
            if (name == "Unknown")
                return;
            keys.clear();
            for (const auto& email : contact.emailAddresses) {
                std::string key = emailKey(email);
                if (!key.empty())
                    keys.push_back(lookupKey(std::move(key)));
            }
            for (const auto& phone : contact.phoneNumbers) {
                std::string digits = numericCharacters(phone);
                if (!digits.empty())
                    keys.push_back(lookupKey(std::move(digits)));
            }
            collected.add(name, keys);
        },
        &error);
    // A failed walk leaves nothing half-read behind.
    if (!ok) {
        collected = contacts::ContactNameIndex();
        if (error.empty())
            error = "the contacts source cannot be read";
    }
    // Needed after a failure too, since the emptied table is still published and searched.
    collected.finish();
    return collected;
}

void ContactNameCache::warmIfNeeded() {
    {
        threads::MutexLock guard(lock_);
        if (warmed_)
            return;
        if (warming_) {
            // Names must not depend on which thread happened to start the read.
            while (warming_) guard.wait(warmingEnded_);
            return;
        }
        // Set in the same locked section as the tests above, so two threads cannot both start
        // reading.
        warming_ = true;
    }
    // The loop reads again when an invalidation (a new source, a revoked
    // permission) arrived during the read, so stale names are never stored.
    for (;;) {
        std::shared_ptr<const contacts::AddressBook> source;
        uint64_t generation = 0;
        {
            threads::MutexLock guard(lock_);
            if (!addressBook_ ||
                addressBook_->authorizationStatus() != contacts::AuthorizationStatus::Authorized) {
                // warmed_ stays false here, so a later call checks access again.
                names_.reset();
                endWarming();
                return;
            }
            // This copy keeps the address book alive if setAddressBook replaces it during the
            // read.
            source = addressBook_;
            generation = generation_;
        }
        contacts::ContactNameIndex fresh;
        std::string error;
        // An exception escaping from here would leave warming_ set and block the waiting threads
        // for good.
        try {
            fresh = readAddressBook(*source, error);
        } catch (const std::exception& e) {
            fresh = contacts::ContactNameIndex();
            error = e.what();
        }
        {
            threads::MutexLock guard(lock_);
            const bool stillAuthorized =
                addressBook_ == source &&
                source->authorizationStatus() == contacts::AuthorizationStatus::Authorized;
            // If the read began at generation 4 and invalidate() made it 5, the result is dropped
            // and the next pass takes the current source.
            if (generation != generation_ || !stillAuthorized)
                continue;
            // A failed read is stored as well, as an empty table with its error, so a broken
            // source is not read again on each lookup.
            names_ = std::make_shared<const contacts::ContactNameIndex>(std::move(fresh));
            lastWarmUpError_ = std::move(error);
            warmed_ = true;
            ++namesVersion_;
            endWarming();
        }
        notifyWarmUpListeners();
        return;
    }
}

DisplayNames ContactNameCache::current() const {
    // One lock covers both values, so the version belongs to the table beside it.
    threads::MutexLock guard(lock_);
    return DisplayNames(names_, namesVersion_);
}

DisplayNames ContactNameCache::snapshot() {
    // An invalidation between these two calls yields a view without a table.
    warmIfNeeded();
    return current();
}

std::string ContactNameCache::displayName(std::string_view handle) {
    return snapshot().displayName(handle);
}

}  // namespace vibeloom::inline contacts
