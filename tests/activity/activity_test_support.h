#pragma once
// Small chat histories for the activity tests: who wrote when, in the order
// given (ROWIDs follow it), as one group chat of a fixture database.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "activity/activity_repository.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom::activity_test {

inline constexpr int64_t kReferenceUnixSeconds = 978'307'200;

// Seconds since 1970 (UTC) for a civil date and time.
inline int64_t utc(int year, unsigned month, unsigned day, int hour = 12, int minute = 0,
                   int second = 0) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<seconds>(date.time_since_epoch()).count() + hour * 3600 + minute * 60 +
           second;
}

// chat.db's raw date for an instant: nanoseconds since 2001, or seconds.
inline int64_t nanosecondDate(int64_t unixSeconds) {
    return (unixSeconds - kReferenceUnixSeconds) * 1'000'000'000;
}
inline int64_t secondDate(int64_t unixSeconds) {
    return unixSeconds - kReferenceUnixSeconds;
}

struct Row {
    std::string who;  // a handle, "me" for the user, "" for no handle
    int64_t date;     // raw message.date
    std::optional<std::string> text = std::string("hi");
    std::optional<std::string> attributedBody = std::nullopt;
};

// Row at an instant, stored in nanoseconds as recent Macs do.
inline Row at(std::string who, int64_t unixSeconds, std::optional<std::string> text = "hi") {
    return {std::move(who), nanosecondDate(unixSeconds), std::move(text)};
}

class History {
  public:
    History() : db_(dir_.path()) {
        db_.exec("PRAGMA synchronous = OFF;");  // scratch files
        chat_ = db_.addChat("chat-1", "Crew");
    }

    int64_t chatId() const { return chat_; }
    testing::ChatDbFixture& db() { return db_; }
    const std::filesystem::path& path() const { return db_.path(); }
    MessagesSource source() const { return db_.source(); }

    int64_t add(const Row& row) {
        testing::FixtureMessage m;
        m.chatId = chat_;
        m.fromMe = row.who == "me";
        m.handleId = (m.fromMe || row.who.empty()) ? 0 : handle(row.who);
        m.date = row.date;
        m.text = row.text;
        m.attributedBody = row.attributedBody;
        return db_.addMessage(m);
    }

    void add(const std::vector<Row>& rows) {
        db_.exec("BEGIN;");
        for (const Row& row : rows) add(row);
        db_.exec("COMMIT;");
    }

    ChatActivity activity(const std::string& zone = "UTC", const StatsPeriod& period = {}) {
        return ActivityRepository::chatActivity(chat_, testing::sharedNames(), db_.source(), period,
                                                zone);
    }

  private:
    int64_t handle(const std::string& id) {
        auto found = handles_.find(id);
        if (found == handles_.end()) {
            found = handles_.emplace(id, db_.addHandle(id)).first;
            db_.addParticipant(chat_, found->second);
        }
        return found->second;
    }

    testing::TempDir dir_;
    testing::ChatDbFixture db_;
    int64_t chat_ = 0;
    std::map<std::string, int64_t> handles_;
};

inline const MemberActivity* memberNamed(const ChatActivity& activity, const std::string& name) {
    for (const MemberActivity& member : activity.members)
        if (member.name == name)
            return &member;
    return nullptr;
}

}  // namespace vibeloom::activity_test
