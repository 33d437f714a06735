#pragma once
// The packing tool's work, apart from its command line: bundles made from folders, the script bundles and
// their name list "md5.txt", and the listing of a bundle's index. The format is in docs/bundles.md.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "foundation/config/app_const.h"

namespace zr5::pack {

// The extension of the script bundles in the data folder's "lua/" folder.
inline constexpr std::string_view kScriptBundleExtension = Brimwick::AppConst::ExtName;

struct FolderOptions {
  // The name stored in the bundle; required.
  std::string bundleName;
  // Every entry's type when set; otherwise the type comes from the file's extension.
  std::optional<engine::AssetType> type;
  // Types of extensions (lower case, with the dot) that add to or replace the defaults of TypeOf.
  std::map<std::string, engine::AssetType> extensionTypes;
  // Combine every entry's bytes with the script mask (the bundle itself stays readable).
  bool scrambleEntries = false;
  // Combine the whole bundle file with the script mask.
  bool scrambleFile = false;
};

// The entry type of a file name: `options.type` when set, else the type of its extension (compared in
// lower case) from `options.extensionTypes`, else the default of DefaultType.
engine::AssetType TypeOf(std::string_view fileName, const FolderOptions& options);
// The default type of an extension (lower case, with its dot): text for .txt .json .xml .csv .lua .ini
// .conf .md; template .prefab; texture .png .jpg .jpeg; sprite .sprites; scene .scene; font .ttf .otf;
// shader .shader; material .mat; audio .wav .ogg; data .asset; skeleton .skeleton; poseclip .qvani; bytes for
// everything else.
engine::AssetType DefaultType(std::string_view extension);

// The suffix (any case) of a pose clip's text form in a folder: "idle.QVAni.json" is packed as the pose clip
// entry "idle.QVAni" in the clip's byte form.
inline constexpr std::string_view kPoseClipTextSuffix = ".qvani.json";

// A bundle file made of every regular file below `folder`: entry names are the paths relative to it with
// "/" separators, in byte order of those names; without `options.type`, a pose clip's text form becomes its
// byte form under the name without ".json" (PackPoseClip). engine::Error (ArgumentError,
// DuplicateKeyError, FormatError, IoError) naming the file when a name is not valid in a bundle, two names
// differ only in case, a clip's text is not a clip, or a file cannot be read; engine::FileNotFoundError when
// `folder` is no folder.
std::vector<std::uint8_t> PackFolder(const std::filesystem::path& folder, const FolderOptions& options);

// A pose clip's byte form (engine/asset/pose_clip_format.h) from its text form, a JSON object:
//   {"loop": false, "bones": ["Bip001", "Bip001/Spine"],
//    "frames": [{"fid": 0, "key": true, "poses": [{"t": [0, 1, 0], "r": [0, 0, 0, 1], "s": [1, 1, 1]},
//    ...]}]}
// `loop` defaults to false, a frame's `fid` to its index and `key` to true, a pose's `t` to the origin, `r`
// to the identity and `s` to one. Each pose is tagged as recording tags it against the same bone's pose of
// the frame before (engine::RecordTag). engine::FormatError naming `what` when the text is not such an
// object (an unknown key, a pose count that differs from the bone count, ...) or breaks the format's bounds.
std::vector<std::uint8_t> PackPoseClip(std::string_view json, std::string_view what);

struct ScriptOptions {
  // Script bundle files are stored scrambled with the script mask, as the script loader reads them by
  // default; false writes them plain (for loading straight from the file).
  bool scrambleBundles = true;
};

struct ScriptBundle {
  std::string name;                  // "lua_logic.ormbund": the bundle's name with the extension
  std::string key;                   // its file name in the output folder, the name list's "md5"
  std::vector<std::string> scripts;  // source files, relative to the script folder
};

struct ScriptPackResult {
  std::vector<ScriptBundle> bundles;  // by name
  std::vector<std::string> copied;    // other files, copied unchanged
};

// "lua" for the top folder (""), else "lua_" + the folder in lower case with "_" for "/".
std::string ScriptBundleName(std::string_view folder);
// The asset name of a script file: "Game.lua" -> "Game.lua.bytes", "Game" -> "Game.lua.bytes".
std::string ScriptAssetName(std::string_view fileName);
// The name list's text: {"items":[{"md5":key,"name":name},...]} in the order given, unscrambled.
std::string ScriptNameList(const std::vector<ScriptBundle>& bundles);

// Packs a script folder into `outFolder`, which becomes the data folder's "lua/" folder: every ".lua" file
// goes into the bundle of its folder as ScriptAssetName; each bundle is written under its key, the lower-
// case MD5 of its name plus ".ormbund"; "md5.txt" (always scrambled) names them; every other file is copied
// unchanged to the same relative path. engine::Error when two folders make one bundle name, two scripts
// of a folder make one asset name (names ignore case), a copied file would be taken for a bundle or for
// the name list, or a file cannot be read or written.
ScriptPackResult PackScripts(const std::filesystem::path& scriptFolder,
                             const std::filesystem::path& outFolder, const ScriptOptions& options = {});

struct ManifestOptions {
  // The name stored in the manifest bundle: the platform folder's name.
  std::string bundleName = "Android";
};

// Reads a manifest description: one bundle per line, its name, then optionally ":" and the names of the
// bundles it depends on directly, separated by blanks; blank lines and lines starting with "#" are
// skipped. engine::FormatError naming the line when a name is not a valid bundle name, a bundle is listed
// twice or depends on itself or twice on one bundle, or a dependency is not listed.
std::vector<engine::BundleManifest::Entry> ReadManifestDescription(std::string_view text);
// The manifest bundle of a description file: one entry "AssetBundleManifest" of type manifest.
// engine::Error as ReadManifestDescription and ReadFile.
std::vector<std::uint8_t> PackManifest(const std::filesystem::path& description,
                                       const ManifestOptions& options);

// The first-run archive of a folder: one zstd frame (stating its size) of one record per regular file
// below `folder`, named by its path relative to the folder with "/" separators, in byte order of the names
// (the record format is resources/update/archive_records.h). The folder mirrors the data folder: a file
// "lua/md5.txt" below it is extracted to the data folder's "lua/md5.txt". engine::Error naming the file
// when a name would not pass the extraction's path check or a file cannot be read; engine::FileNotFoundError
// when `folder` is no folder.
std::vector<std::uint8_t> PackArchive(const std::filesystem::path& folder);

// The record names and bytes of an archive made by PackArchive. engine::FormatError when it is not one.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ReadArchive(
    std::span<const std::uint8_t> file);

// Files of a packaged folder that the lists never name: the lists themselves, and the package's own
// configuration and switch, which the extraction handles apart.
inline constexpr std::string_view kUnlistedFiles[] = {"packlist.txt", "files.txt", "config.txt", "split.txt"};

struct PackageLists {
  // "name|md5" per packaged file (archives included), in byte order of the names.
  std::string packlist;
  // "name|md5|size|AssetType:0" per file the data folder holds after the extraction: the loose files and
  // every record of every archive, in byte order of the names.
  std::string files;
};

// The lists of a packaged platform folder (every regular file below `folder` but kUnlistedFiles; a name
// ending in ".bin" is an archive whose records files.txt lists in its place). engine::Error naming the
// file when a file cannot be read, an archive cannot be read, or two entries would list one name.
PackageLists MakePackageLists(const std::filesystem::path& folder);

// A readable listing of a bundle file's index: name, format, entry count and size, then one line per
// entry (type, size, CRC-32, name). A file scrambled whole with the script mask is unscrambled first and
// said to be. engine::FormatError when the file is no valid bundle.
std::string ListBundle(std::span<const std::uint8_t> file);

// Whole-file helpers: engine::FileNotFoundError / IoError on failure. WriteFile creates missing folders.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace zr5::pack
