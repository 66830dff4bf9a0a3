#pragma once
// The names one detail load draws with. Taken from the contact name cache by
// the first of the load's calls that needs them, on that call's pool thread
// (taking them may wait for a warm-up), and the very same for every later
// call, so the whole load shows one set of names.
#include <mutex>

#include "contacts/contact_name_cache.h"

namespace vibeloom::app {

class LoadNames {
  public:
    const DisplayNames& get() {
        std::call_once(taken_, [this] { names_ = ContactNameCache::shared().snapshot(); });
        return names_;
    }

  private:
    std::once_flag taken_;
    DisplayNames names_;
};

}  // namespace vibeloom::app
