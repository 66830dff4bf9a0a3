/*
 * Reads Manifest.plist from a backup folder into a ManifestPlist. An unreadable file or a root
 * that isn't a dictionary gives an empty result, while missing entries fall back to defaults.
 */
#include "backup/manifest_plist.h"

#include "backup/property_list.h"

namespace vibeloom::backup {
namespace {

// Manifest.plist can list every app with its metadata; a few MB at most.
constexpr std::uintmax_t kManifestPlistLimit = 64u << 20;

}  // namespace

std::optional<ManifestPlist> readManifestPlist(const std::filesystem::path& folder) {
    const auto bytes = readSmallFile(folder / "Manifest.plist", kManifestPlistLimit);
    if (!bytes)
        return std::nullopt;
    const std::optional<PropertyList> list = PropertyList::parse(*bytes);
    if (!list || plist_get_node_type(list->root()) != PLIST_DICT)
        return std::nullopt;
    ManifestPlist manifest;
    // Without a readable flag the backup counts as not encrypted.
    manifest.encrypted = boolValue(dictItem(list->root(), "IsEncrypted")).value_or(false);
    manifest.deviceName =
        stringValue(dictItem(dictItem(list->root(), "Lockdown"), "DeviceName")).value_or("");
    if (const auto keybag = dataValue(dictItem(list->root(), "BackupKeyBag"))) {
        // A keybag that doesn't parse is no failure here; the manifest is still returned, so
        // callers must check for the keybag themselves.
        manifest.keybag = Keybag::parse(*keybag);
    }
    manifest.manifestKey =
        dataValue(dictItem(list->root(), "ManifestKey")).value_or(std::vector<unsigned char>{});
    return manifest;
}

}  // namespace vibeloom::backup
