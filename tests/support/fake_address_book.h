#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"

namespace vibeloom::testing {

// An in-memory address book whose permission and contents a test controls.
class FakeAddressBook : public contacts::AddressBook {
  public:
    // Plain data, unlike the atomic status and walks, so change it only while no other thread may
    // be enumerating.
    std::vector<contacts::ContactRecord> contacts;
    std::atomic<contacts::AuthorizationStatus> status{contacts::AuthorizationStatus::Authorized};
    bool failWalk = false;
    mutable std::atomic<int> walks{0};

    contacts::AuthorizationStatus authorizationStatus() const override { return status.load(); }
    bool enumerateContacts(const contacts::ContactVisitor& visit,
                           std::string* error) const override {
        ++walks;
        for (const auto& c : contacts) visit(c);
        // The failure comes after the visits, so a failing walk has already delivered every
        // contact; error may be null.
        if (failWalk && error)
            *error = "walk failed";
        return !failWalk;
    }
};

inline contacts::ContactRecord person(std::string given, std::string family,
                                      std::vector<std::string> phones = {},
                                      std::vector<std::string> emails = {},
                                      std::string organization = {}) {
    return contacts::ContactRecord{std::move(given), std::move(family), std::move(organization),
                                   std::move(emails), std::move(phones)};
}

// Installs a fake into the shared cache for one test and restores a cold,
// address-book-less cache afterwards.
class SharedCacheScope {
  public:
    explicit SharedCacheScope(
        std::shared_ptr<FakeAddressBook> book = std::make_shared<FakeAddressBook>())
        : book_(std::move(book)) {
        ContactNameCache::shared().setAddressBook(book_);
        ContactNameCache::shared().invalidate();
    }
    ~SharedCacheScope() {
        ContactNameCache::shared().setAddressBook(nullptr);
        ContactNameCache::shared().invalidate();
    }
    FakeAddressBook& book() { return *book_; }

  private:
    std::shared_ptr<FakeAddressBook> book_;
};

// The shared cache's names, taken as the program takes them for a load.
inline DisplayNames sharedNames() {
    return ContactNameCache::shared().snapshot();
}

}  // namespace vibeloom::testing
