#include "backup/info_plist.h"

#include "backup/backup_error.h"
#include "backup/property_list.h"

namespace vibeloom::backup {
namespace {

// It can list every installed app and carry iTunes' files; a few MB at most.
constexpr std::uintmax_t kInfoPlistLimit = 64u << 20;

}  // namespace

std::optional<InfoPlist> readInfoPlist(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "Info.plist";
    const auto bytes = readSmallFile(path, kInfoPlistLimit);
    if (!bytes)
        return std::nullopt;
    const std::optional<PropertyList> list = PropertyList::parse(*bytes);
    if (!list || plist_get_node_type(list->root()) != PLIST_DICT) {
        throw BackupError(ErrorKind::damaged,
                          "the backup is damaged: " + path.string() + " cannot be read");
    }
    return InfoPlist{stringValue(dictItem(list->root(), "Device Name")).value_or(""),
                     dateValue(dictItem(list->root(), "Last Backup Date"))};
}

}  // namespace vibeloom::backup
