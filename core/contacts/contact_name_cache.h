#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contacts/address_book.h"
#include "contacts/contact_name_index.h"
#include "contacts/display_names.h"
#include "threads/mutex.h"

namespace vibeloom::inline contacts {

// The one process-wide handle-to-name cache. Thread-safe; the lock guards the
// flags and the map and is never held while the address book is read.
class ContactNameCache {
  public:
    static ContactNameCache& shared();

    // The name to show for a handle; never fails, falls back to the handle.
    // Warms a cold cache first.
    std::string displayName(std::string_view handle);

    // The names a load draws with, taken once at its start: warms a cold
    // cache first, so it may block for a whole read of the address book.
    DisplayNames snapshot();
    // What the cache holds now, never waiting: for the UI thread, which
    // draws with it while a background warm-up fills the cache.
    DisplayNames current() const;

    // Fills the map from the address book when authorised and not warm
    // already; blocks the calling thread for the whole read. One warm-up runs
    // at a time: a call while another thread warms waits for that warm-up to
    // end. A result is stored only if no invalidation happened while it read
    // and access is still granted; otherwise it reads again from the source
    // now in force (or stops, when access was revoked).
    void warmIfNeeded();

    // Forgets everything; a running warm-up's result is discarded.
    void invalidate();

    // Why the last warm-up found no names (the source's own text); empty when
    // it read the source, and after an invalidation.
    std::string lastWarmUpError() const;

    // Changes whenever the names the cache answers with may have changed.
    uint64_t namesVersion() const;

    // Called on the warm-up's thread, without the cache's lock, each time a
    // warm-up has stored its result. removeWarmUpListener waits for a call
    // in progress, so a listener's captures may go right after it returns.
    using WarmUpListener = std::function<void()>;
    uint64_t addWarmUpListener(WarmUpListener listener);
    void removeWarmUpListener(uint64_t id);

    // Which address book to read; the program sets it at start and when the
    // user picks another source. Without one, access counts as not granted.
    void setAddressBook(std::shared_ptr<const contacts::AddressBook> addressBook);
    std::shared_ptr<const contacts::AddressBook> addressBook() const;

    bool isWarm() const;

    // Contacts of the last read that did not fit the cache's limits
    // (ContactNameIndex): their handles show as they are.
    std::size_t contactsLeftOut() const;

    // Lookup keys, exposed for the address-book side and tests.
    static std::string emailKey(std::string_view address);
    static std::string numericCharacters(std::string_view text);
    // The form a key is stored and looked up in.
    static std::string lookupKey(std::string key);

    ContactNameCache() = default;
    ContactNameCache(const ContactNameCache&) = delete;
    ContactNameCache& operator=(const ContactNameCache&) = delete;

  private:
    static contacts::ContactNameIndex readAddressBook(const contacts::AddressBook& addressBook,
                                                      std::string& error);
    void endWarming() REQUIRES(lock_);
    void notifyWarmUpListeners();

    mutable threads::Mutex lock_;
    std::condition_variable warmingEnded_;
    bool warmed_ GUARDED_BY(lock_) = false;
    bool warming_ GUARDED_BY(lock_) = false;
    uint64_t generation_ GUARDED_BY(lock_) = 0;  // bumped by invalidate()
    uint64_t namesVersion_ GUARDED_BY(lock_) = 0;
    // Replaced whole, never changed in place: snapshots keep the one they took.
    std::shared_ptr<const contacts::ContactNameIndex> names_ GUARDED_BY(lock_);
    std::string lastWarmUpError_ GUARDED_BY(lock_);
    std::shared_ptr<const contacts::AddressBook> addressBook_ GUARDED_BY(lock_);

    threads::Mutex listenersLock_;  // never taken while lock_ is held
    uint64_t nextListenerId_ GUARDED_BY(listenersLock_) = 1;
    std::map<uint64_t, WarmUpListener> listeners_ GUARDED_BY(listenersLock_);
};

// Given and family name joined and trimmed, else the organization, else
// "Unknown"; cut after 200 characters (and 800 bytes) at a character boundary.
std::string contactDisplayName(const contacts::ContactRecord& contact);

}  // namespace vibeloom::inline contacts
