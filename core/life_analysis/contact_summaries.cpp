#include "life_analysis/contact_summaries.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "contacts/contact_name_cache.h"
#include "life_analysis/life_analysis_dates.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/personality_database.h"

namespace vibeloom::PersonalityStatsRepository {
namespace {

constexpr std::chrono::seconds kPresentWindow{7'776'000};  // 90 days

struct Raw {
    std::string handle;
    int total = 0;
    int dm = 0;
    Instant first;
    Instant last;
    int groupChats = 0;
};

struct Merged {
    int total = 0;
    int dm = 0;
    Instant first;
    Instant last;
    std::string displayName;
    int sharedGroupChats = 0;
};

std::vector<Raw> readRaw(const MessagesSource& database) {
    const Connection connection = openDatabase(database);
    Statement statement =
        Statement::prepare(connection,
                           MessageRowFilter(connection)
                               .statement(readingEffectiveText(connection, kContactSummariesSql)),
                           ErrorCode::unreported);
    std::vector<Raw> rows;
    while (statement.step()) {
        std::optional<std::string> handle = statement.columnOptionalText(0);
        const std::optional<Instant> first = columnMessageDate(statement, 3);
        const std::optional<Instant> last = columnMessageDate(statement, 4);
        if (!handle || !first || !last)
            continue;
        rows.push_back(Raw{std::move(*handle), statement.columnInt(1), statement.columnInt(2),
                           *first, *last, statement.columnInt(5)});
    }
    return rows;
}

// One entry per person (every handle a contact name covers), in the order
// people first appear, as the chat statistics key their members.
std::vector<Merged> mergeByPerson(const std::vector<Raw>& rows) {
    std::vector<Merged> people;
    std::unordered_map<std::string, size_t> indexByKey;
    for (const Raw& raw : rows) {
        std::string name = ContactNameCache::shared().displayName(raw.handle);
        if (name.empty() || name == raw.handle)
            continue;
        const auto [entry, isNew] = indexByKey.try_emplace(name, people.size());
        if (isNew) {
            people.push_back(
                Merged{raw.total, raw.dm, raw.first, raw.last, std::move(name), raw.groupChats});
            continue;
        }
        Merged& person = people[entry->second];
        person.total += raw.total;
        person.dm += raw.dm;
        person.first = std::min(person.first, raw.first);
        person.last = std::max(person.last, raw.last);
        person.sharedGroupChats = std::max(person.sharedGroupChats, raw.groupChats);
    }
    return people;
}

ContactSummary summarize(const Merged& person, Instant cutoff) {
    return ContactSummary{person.displayName,
                          person.total,
                          person.dm,
                          quarterLabel(person.first),
                          person.last < cutoff ? quarterLabel(person.last) : std::string("present"),
                          person.sharedGroupChats};
}

}  // namespace

std::vector<ContactSummary> contactSummaries(const MessagesSource& database) {
    try {
        const std::vector<Merged> people = mergeByPerson(readRaw(database));
        const Instant cutoff =
            std::chrono::time_point_cast<Instant::duration>(std::chrono::system_clock::now()) -
            std::chrono::duration_cast<Instant::duration>(kPresentWindow);
        std::vector<ContactSummary> summaries;
        summaries.reserve(people.size());
        for (const Merged& person : people) summaries.push_back(summarize(person, cutoff));
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const ContactSummary& a, const ContactSummary& b) {
                             return a.messageCount > b.messageCount;
                         });
        return summaries;
    } catch (const std::exception&) {
        return {};  // the prompt then goes without its contacts part
    }
}

}  // namespace vibeloom::PersonalityStatsRepository
