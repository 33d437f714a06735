/*
 * Packs folders and text descriptions into bundles, archives and lists, and reads bundles and
 * archives back. The folder packers start from ListFiles, whose sorted names fix the order of
 * entries, and file contents pass through ReadFile and WriteFile. Most packers return finished
 * bytes and leave writing to the caller, while PackScripts writes a whole output folder itself.
 * Problems are reported by throwing engine error types whose messages name the file, line or entry
 * concerned.
 */
#include "tools/pack/pack.h"

#include <fmt/format.h>

#include <zstd.h>
#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/asset/pose_clip_format.h"
#include "engine/core/json.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "foundation/crypto/crypto.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/safe_path.h"
#include "resources/update/archive_records.h"
#include "resources/update/zstd_frame.h"

namespace zr5::pack {
namespace {

namespace fs = std::filesystem;
using engine::AssetType;

// Works in place. ListBundle uses the same call to undo the mask that PackFolder and PackScripts
// apply, so the operation has to remain its own inverse.
void Scramble(std::vector<std::uint8_t>& bytes) {
  Quillmore::Crypto::SimpleCrypto(bytes, Quillmore::Crypto::ScriptMask);
}

// Every regular file below `folder`, as its relative name with "/" separators, in byte order.
std::vector<std::string> ListFiles(const fs::path& folder) {
  std::error_code ec;
  // With an error code, is_directory answers false instead of throwing, so a missing path and a
  // plain file both end here.
  if (!fs::is_directory(folder, ec)) throw engine::FileNotFoundError("no folder at", folder.string());
  std::vector<std::string> names;
  // An iteration error, such as a directory that may not be opened, ends the loop; the check after
  // it then throws, so a partial list is not returned. Links to directories are not followed by
  // default.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().lexically_relative(folder).generic_string());
  }
  if (ec) throw engine::IoError(fmt::format("cannot list {}: {}", folder.string(), ec.message()));
  // Directory order is unspecified, so sorting is what makes two runs over the same files add
  // entries in the same order. Upper case sorts first: "B.txt" comes before "a.txt".
  std::sort(names.begin(), names.end());
  return names;
}

// "ui/home/a.lua" gives "ui/home"; a file at the top gives an empty string, which ScriptBundleName
// treats as its own case.
std::string Folder(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(relative.substr(0, slash));
}

std::string FileName(std::string_view relative) {
  // Without a slash, rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
  return std::string(relative.substr(relative.rfind('/') + 1));
}

}  // namespace

// A forced type wins over the extensionTypes entries, and those win over the defaults.
// "Art/Logo.PNG" is looked up as ".png", and "a.tar.gz" as ".gz".
AssetType TypeOf(std::string_view fileName, const FolderOptions& options) {
  if (options.type) return *options.type;
  // The folder part is cut off first, so that the dot in "ui.v2/README" is not taken for the start
  // of an extension.
  const std::string file = FileName(fileName);
  const std::size_t dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : engine::AsciiLower(file.substr(dot));
  if (auto it = options.extensionTypes.find(ext); it != options.extensionTypes.end()) return it->second;
  return DefaultType(ext);
}

// Expects the extension in lower case with its dot, as TypeOf passes it. Anything not in the
// table, including an empty extension, becomes Bytes.
AssetType DefaultType(std::string_view ext) {
  // std::less<> lets find take the string_view directly, without building a std::string for each
  // lookup.
  static const std::map<std::string, AssetType, std::less<>> types = {
      {".txt", AssetType::Text},       {".json", AssetType::Text},     {".xml", AssetType::Text},
      {".csv", AssetType::Text},       {".lua", AssetType::Text},      {".ini", AssetType::Text},
      {".conf", AssetType::Text},      {".md", AssetType::Text},       {".prefab", AssetType::Template},
      {".png", AssetType::Texture},    {".jpg", AssetType::Texture},   {".jpeg", AssetType::Texture},
      {".sprites", AssetType::Sprite}, {".scene", AssetType::Scene},   {".ttf", AssetType::Font},
      {".otf", AssetType::Font},       {".shader", AssetType::Shader}, {".mat", AssetType::Material},
      {".wav", AssetType::Audio},      {".asset", AssetType::Data},    {".skeleton", AssetType::Skeleton},
      {".qvani", AssetType::PoseClip}, {".ogg", AssetType::Audio},
  };
  auto it = types.find(ext);
  return it == types.end() ? AssetType::Bytes : it->second;
}

// The order of steps matters: clip text is converted while still readable, the entry mask goes on
// before Add, and the file mask goes on after Finish, over the index as well. With both options
// set, an entry's bytes are masked once alone and once with the file.
std::vector<std::uint8_t> PackFolder(const fs::path& folder, const FolderOptions& options) {
  engine::BundleWriter writer(options.bundleName);
  for (const std::string& name : ListFiles(folder)) {
    std::vector<std::uint8_t> bytes = ReadFile(folder / name);
    std::string entry = name;
    AssetType type = TypeOf(name, options);
    // A forced type switches this conversion off, and the JSON is then stored unchanged under its
    // full name. An extensionTypes entry for ".json" does not switch it off.
    if (!options.type && engine::AsciiLower(name).ends_with(kPoseClipTextSuffix)) {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      bytes = PackPoseClip(text, (folder / name).string());
      // Drops the last five characters only, so "Walk.QVAni.json" becomes "Walk.QVAni" with its
      // case kept.
      entry = name.substr(0, name.size() - std::string_view(".json").size());
      type = AssetType::PoseClip;
    }
    if (options.scrambleEntries) Scramble(bytes);
    writer.Add(entry, type, bytes);
  }
  std::vector<std::uint8_t> file = writer.Finish();
  if (options.scrambleFile) Scramble(file);
  return file;
}

namespace {

using Json = nlohmann::json;

// Reads the JSON form of a pose clip strictly: a missing required key, an unknown key or a wrong
// type ends in Fail, which puts what_ in front of the message.
class ClipText {
 public:
  explicit ClipText(std::string_view what) : what_(what) {}

  // Bones must be read before frames, because Frame checks each pose count against clip.bones.
  engine::PoseClipFile Read(std::string_view text) {
    Json root = engine::ParseJson(text, what_);
    if (!root.is_object()) Fail("a pose clip is a JSON object");
    // Rejecting unknown keys turns a typo such as "lop" into an error; otherwise the optional
    // "loop" would quietly keep its default.
    Keys(root, {"loop", "bones", "frames"}, "the clip");
    engine::PoseClipFile clip;
    if (auto it = root.find("loop"); it != root.end()) {
      if (!it->is_boolean()) Fail("\"loop\" must be true or false");
      clip.loop = it->get<bool>();
    }
    const Json& bones = Required(root, "bones", "the clip");
    if (!bones.is_array()) Fail("\"bones\" must be an array of bone paths");
    for (const Json& bone : bones) {
      if (!bone.is_string()) Fail("\"bones\" must be an array of bone paths");
      clip.bones.push_back(bone.get<std::string>());
    }
    const Json& frames = Required(root, "frames", "the clip");
    if (!frames.is_array()) Fail("\"frames\" must be an array");
    // Frame returns before push_back runs, so while frame f is being read, clip.frames.back() is
    // still frame f - 1.
    for (std::size_t f = 0; f < frames.size(); ++f) clip.frames.push_back(Frame(frames[f], f, clip));
    return clip;
  }

  // Public because PackPoseClip also uses it, to label errors from the writer. Being noreturn, it
  // lets callers go on as if their check had passed.
  [[noreturn]] void Fail(const std::string& why) const {
    throw engine::FormatError(fmt::format("{}: {}", what_, why));
  }

 private:
  engine::PoseClipFrame Frame(const Json& frame, std::size_t index, const engine::PoseClipFile& clip) {
    const std::string where = fmt::format("frame {}", index);
    if (!frame.is_object()) Fail(where + " must be an object");
    Keys(frame, {"fid", "key", "poses"}, where);
    engine::PoseClipFrame out;
    // Without "fid", a frame is numbered by its position, starting at 0.
    out.fid = static_cast<std::int32_t>(index);
    if (auto it = frame.find("fid"); it != frame.end()) {
      // The range is tested before get<std::int32_t>, which would narrow without complaint.
      // 2147483648 is refused, and so is 3.0, because JSON holds it as a floating-point number.
      if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
        Fail(where + ": \"fid\" must be a 32-bit integer");
      out.fid = it->get<std::int32_t>();
    }
    if (auto it = frame.find("key"); it != frame.end()) {
      if (!it->is_boolean()) Fail(where + ": \"key\" must be true or false");
      out.key = it->get<bool>();
    }
    const Json& poses = Required(frame, "poses", where);
    // Equal counts keep the later index into the previous frame's bones in range, since each
    // stored frame has one pose per bone.
    if (!poses.is_array() || poses.size() != clip.bones.size())
      Fail(fmt::format("{}: \"poses\" must hold one pose per bone ({})", where, clip.bones.size()));
    for (std::size_t b = 0; b < poses.size(); ++b) {
      const Json& pose = poses[b];
      const std::string at = fmt::format("{} pose {}", where, b);
      if (!pose.is_object()) Fail(at + " must be an object");
      Keys(pose, {"t", "r", "s"}, at);
      // Each part may be left out: an empty object gives position 0,0,0, rotation 0,0,0,1 and
      // scale 1,1,1. Scale must default to 1, because 0 would shrink the bone to nothing.
      const auto t = Numbers<3>(pose, "t", at, {0, 0, 0});
      const auto q = Numbers<4>(pose, "r", at, {0, 0, 0, 1});
      const auto s = Numbers<3>(pose, "s", at, {1, 1, 1});
      const engine::Vector3 position(t[0], t[1], t[2]);
      const engine::Quaternion rotation(q[0], q[1], q[2], q[3]);
      const engine::Vector3 scale(s[0], s[1], s[2]);
      // The tag is worked out against the same bone in the preceding frame in file order, whatever
      // the "fid" values say. The first frame has no predecessor and passes null.
      const engine::BonePose* previous = clip.frames.empty() ? nullptr : &clip.frames.back().bones[b];
      out.bones.push_back(
          {position, rotation, scale, engine::RecordTag(previous, position, rotation, scale)});
    }
    return out;
  }

  // The fallback covers an absent key only; a null, a wrong count or a non-number fails. N is
  // deduced into the message, so "r" asks for 4 numbers and "t" for 3.
  template <std::size_t N>
  std::array<float, N> Numbers(const Json& pose, const char* key, const std::string& at,
                               std::array<float, N> fallback) {
    auto it = pose.find(key);
    if (it == pose.end()) return fallback;
    if (!it->is_array() || it->size() != N) Fail(fmt::format("{}: \"{}\" must be {} numbers", at, key, N));
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (!(*it)[i].is_number()) Fail(fmt::format("{}: \"{}\" must be {} numbers", at, key, N));
      out[i] = (*it)[i].get<float>();
    }
    return out;
  }
  // Returns a reference into the object, so the parsed document has to outlive its use; Read keeps
  // root alive until the clip is complete.
  const Json& Required(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) Fail(fmt::format("{} needs \"{}\"", where, key));
    return *it;
  }

  void Keys(const Json& object, std::initializer_list<std::string_view> allowed, const std::string& where) {
    for (const auto& [key, value] : object.items())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Fail(fmt::format("{}: unknown key \"{}\"", where, key));
  }

  // Label for error messages; PackFolder passes the file's path.
  std::string what_;
};

}  // namespace

// Errors found while reading already carry the label. WritePoseClip does not know it, so its
// ArgumentError is thrown again as a FormatError that names the source.
std::vector<std::uint8_t> PackPoseClip(std::string_view json, std::string_view what) {
  ClipText reader(what);
  const engine::PoseClipFile clip = reader.Read(json);
  try {
    return engine::WritePoseClip(clip);
  } catch (const engine::ArgumentError& e) {
    reader.Fail(e.what());
  }
}

// "UI/Home" becomes "lua_ui_home". Different folders can share a result, as "ui/home" and
// "ui_home" do, and PackScripts checks for that. The file extension is added there too.
std::string ScriptBundleName(std::string_view folder) {
  if (folder.empty()) return "lua";
  std::string name = "lua_" + engine::AsciiLower(folder);
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Both "Main" and "Main.lua" give "Main.lua.bytes". The test is case-sensitive, and any folder
// part must already be gone.
std::string ScriptAssetName(std::string_view fileName) {
  std::string name(fileName);
  if (!name.ends_with(".lua")) name += ".lua";
  return name + ".bytes";
}

std::string ScriptNameList(const std::vector<ScriptBundle>& bundles) {
  nlohmann::json items = nlohmann::json::array();
  // The "md5" field carries the whole key, which PackScripts builds as hash plus extension, so it
  // equals the file name on disk.
  for (const ScriptBundle& b : bundles) items.push_back({{"md5", b.key}, {"name", b.name}});
  return nlohmann::json{{"items", items}}.dump();
}

// Sorts the files into groups, one per folder, and into others, then writes the bundles, the name
// list and the copies in that order. The two name checks run before the first write, so a clash
// they find leaves outFolder untouched.
ScriptPackResult PackScripts(const fs::path& scriptFolder, const fs::path& outFolder,
                             const ScriptOptions& options) {
  struct Group {
    std::string folder;
    std::vector<std::string> scripts;
  };
  // The map's order also sets the order of the bundles in the result and in md5.txt.
  std::map<std::string, Group> groups;  // by bundle name
  std::vector<std::string> others;
  for (const std::string& relative : ListFiles(scriptFolder)) {
    // Case-sensitive: "A.LUA" counts as an ordinary file and is copied, not bundled.
    if (!relative.ends_with(".lua")) {
      others.push_back(relative);
      continue;
    }
    const std::string folder = Folder(relative);
    Group& group = groups[ScriptBundleName(folder)];
    // The first script claims the group for its folder. If "ui/home/a.lua" came first,
    // "ui_home/b.lua" reaches the same bundle name with another folder and is refused, because a
    // bundle stores bare file names and would mix the two.
    if (group.scripts.empty()) group.folder = folder;
    if (group.folder != folder)
      throw engine::ArgumentError(
          fmt::format("the folders \"{}\" and \"{}\" both make the script bundle \"{}\"", group.folder,
                      folder, ScriptBundleName(folder)));
    group.scripts.push_back(relative);
  }

  ScriptPackResult result;
  for (const std::string& relative : others) {
    // The copies are written last, so a top-level "md5.txt" would replace the generated list. A
    // nested "x/md5.txt" is allowed, while the bundle extension is refused at any depth and in any
    // case.
    if (relative == "md5.txt" || engine::AsciiLower(relative).ends_with(kScriptBundleExtension))
      throw engine::ArgumentError(
          fmt::format("\"{}\" would be taken for a script bundle or the name list; rename it", relative));
  }
  for (auto& [bundleName, group] : groups) {
    ScriptBundle bundle;
    bundle.name = bundleName + std::string(kScriptBundleExtension);
    // The hash covers the full name including its extension, so a change to the naming rule or to
    // the extension renames the files on disk too.
    bundle.key = Quillmore::MD5::ComputeString(bundle.name) + std::string(kScriptBundleExtension);
    engine::BundleWriter writer(bundle.name);
    for (const std::string& relative : group.scripts) {
      try {
        writer.Add(ScriptAssetName(FileName(relative)), AssetType::Bytes, ReadFile(scriptFolder / relative));
      } catch (const engine::DuplicateKeyError& e) {
        throw engine::DuplicateKeyError(fmt::format("script \"{}\": {}", relative, e.what()));
      }
    }
    std::vector<std::uint8_t> file = writer.Finish();
    if (options.scrambleBundles) Scramble(file);
    WriteFile(outFolder / bundle.key, file);
    // Moved only after the loop has read the paths; the group is not used again.
    bundle.scripts = std::move(group.scripts);
    result.bundles.push_back(std::move(bundle));
  }

  const std::string list = ScriptNameList(result.bundles);
  std::vector<std::uint8_t> listBytes(list.begin(), list.end());
  // Does not depend on scrambleBundles, which covers the bundles alone.
  Scramble(listBytes);
  WriteFile(outFolder / "md5.txt", listBytes);

  for (const std::string& relative : others) {
    // Copied byte for byte under the same relative path; WriteFile creates the subfolders.
    WriteFile(outFolder / relative, ReadFile(scriptFolder / relative));
    result.copied.push_back(relative);
  }
  return result;
}

// Each line reads "name: dep dep", for example "ui: shared fonts". The colon may be missing when
// nothing follows, and blank lines and lines starting with "#" are skipped but still counted.
// Entries keep the order of the text.
std::vector<engine::BundleManifest::Entry> ReadManifestDescription(std::string_view text) {
  std::vector<engine::BundleManifest::Entry> entries;
  std::map<std::string, std::size_t> lineOf;                // bundle name -> line number
  // A dependency may be listed further down than the bundle that needs it, so its existence can be
  // judged only after the last line.
  std::vector<std::pair<std::size_t, std::string>> wanted;  // (line, dependency) to check once all are read
  std::size_t lineNumber = 0;
  // Returns the exception instead of throwing it, so each "throw fail(...)" shows where control
  // leaves.
  auto fail = [&](std::size_t line, const std::string& why) {
    return engine::FormatError(fmt::format("manifest description, line {}: {}", line, why));
  };
  auto words = [](std::string_view part) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < part.size() && part[j] != ' ' && part[j] != '\t') ++j;
      // j equals i only when the rest was blanks, so trailing spaces add no empty word.
      if (j > i) out.emplace_back(part.substr(i, j - i));
      i = j;
    }
    return out;
  };
  std::size_t start = 0;
  // With <=, an empty text or one ending in a newline yields one last empty line, which is
  // skipped. When no newline is left, start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Lines ending in CR LF would otherwise keep the CR as part of the last name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> probe = words(line);
    if (probe.empty() || probe.front().starts_with("#")) continue;
    const std::size_t colon = line.find(':');
    // Without a colon, substr takes the whole line, so "a b" gives two words and fails; ": b"
    // gives none and fails as well.
    const std::vector<std::string> head = words(line.substr(0, colon));
    if (head.size() != 1) throw fail(lineNumber, "a line names one bundle, then \":\" and its dependencies");
    engine::BundleManifest::Entry entry;
    entry.name = head.front();
    if (!engine::IsValidBundleName(entry.name))
      throw fail(lineNumber, fmt::format("\"{}\" is not a valid bundle name", entry.name));
    if (auto it = lineOf.find(entry.name); it != lineOf.end())
      throw fail(lineNumber, fmt::format("\"{}\" is already listed on line {}", entry.name, it->second));
    lineOf.emplace(entry.name, lineNumber);
    if (colon != std::string_view::npos) {
      for (std::string& dep : words(line.substr(colon + 1))) {
        if (!engine::IsValidBundleName(dep))
          throw fail(lineNumber, fmt::format("\"{}\" is not a valid bundle name", dep));
        if (dep == entry.name) throw fail(lineNumber, fmt::format("\"{}\" depends on itself", dep));
        if (std::find(entry.dependencies.begin(), entry.dependencies.end(), dep) != entry.dependencies.end())
          throw fail(lineNumber, fmt::format("\"{}\" is named twice", dep));
        // Must come before the move in the next statement, which leaves dep without its text.
        wanted.emplace_back(lineNumber, dep);
        entry.dependencies.push_back(std::move(dep));
      }
    }
    entries.push_back(std::move(entry));
  }
  for (const auto& [line, dep] : wanted)
    if (!lineOf.count(dep)) throw fail(line, fmt::format("the dependency \"{}\" is not listed", dep));
  return entries;
}

// Writes the parsed entries back through ToText instead of storing the input, so comments and
// spacing of the description do not reach the bundle.
std::vector<std::uint8_t> PackManifest(const fs::path& description, const ManifestOptions& options) {
  const std::vector<std::uint8_t> bytes = ReadFile(description);
  const std::vector<engine::BundleManifest::Entry> entries =
      ReadManifestDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  engine::BundleWriter writer(options.bundleName);
  writer.Add(std::string(engine::BundleManifest::kEntryName), AssetType::Manifest,
             engine::BundleManifest::ToText(entries));
  return writer.Finish();
}

// Builds all records in memory, encodes them as one block and compresses that into a single frame.
// ReadArchive does the reverse.
std::vector<std::uint8_t> PackArchive(const fs::path& folder) {
  std::vector<Brimwick::ArchiveRecord> records;
  for (const std::string& name : ListFiles(folder)) {
    if (!Brimwick::IsSafeRelativeName(name))
      throw engine::ArgumentError(fmt::format("\"{}\" cannot be an archive record name", name));
    records.push_back({name, ReadFile(folder / name)});
  }
  const std::vector<std::uint8_t> content = Brimwick::ArchiveRecords::Encode(records);
  // Tested before compression, so an oversized folder fails without the long compression run.
  if (content.size() > Brimwick::ZstdFrame::MaxContentSize)
    throw engine::ArgumentError(
        fmt::format("{} makes an archive above 2,147,483,647 bytes", folder.string()));
  // compressBound is the largest size the compressed data can take, so the buffer is big enough
  // even for data that does not shrink; it is cut to the real size afterwards.
  std::vector<std::uint8_t> frame(ZSTD_compressBound(content.size()));
  const std::size_t n = ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), 19);
  // ZSTD_compress returns either a size or an error code in the same integer, so n must be tested
  // before it is used for resize.
  if (ZSTD_isError(n))
    throw engine::Error(fmt::format("cannot compress {}: {}", folder.string(), ZSTD_getErrorName(n)));
  frame.resize(n);
  return frame;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ReadArchive(
    std::span<const std::uint8_t> file) {
  const std::vector<std::uint8_t> content = Brimwick::ZstdFrame::Decompress(file);
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> records;
  Brimwick::ArchiveRecords::Read(content, [&](std::string_view name, std::span<const std::uint8_t> bytes) {
    // The records own their bytes, because content is released when this function returns.
    records.emplace_back(std::string(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  });
  return records;
}

// Builds two views of one folder. With "a.txt" and "boot.bin" holding "b.txt", packlist names
// "a.txt" and "boot.bin", while files names "a.txt" and "b.txt": archives are replaced by their
// records. Both come out sorted by name.
PackageLists MakePackageLists(const fs::path& folder) {
  std::map<std::string, std::string> packlist;  // name -> md5
  struct Listed {
    std::string md5;
    std::size_t size;
    std::string from;  // the packaged file that brings it
  };
  std::map<std::string, Listed> files;
  auto list = [&](const std::string& name, std::span<const std::uint8_t> bytes, const std::string& from) {
    // try_emplace keeps the first entry on a clash, so the message can name both sources, such as
    // a loose file and the archive that holds the same name.
    auto [it, added] =
        files.try_emplace(name, Listed{Quillmore::MD5::ComputeHashString(bytes), bytes.size(), from});
    if (!added)
      throw engine::DuplicateKeyError(
          fmt::format("\"{}\" comes from both {} and {}", name, it->second.from, from));
  };
  for (const std::string& name : ListFiles(folder)) {
    if (std::find(std::begin(kUnlistedFiles), std::end(kUnlistedFiles), name) != std::end(kUnlistedFiles))
      continue;
    // "|" separates the fields of a list line, so a name containing it could not be split again.
    if (name.find('|') != std::string::npos || !Brimwick::IsSafeRelativeName(name))
      throw engine::ArgumentError(fmt::format("\"{}\" cannot be listed", name));
    const std::vector<std::uint8_t> bytes = ReadFile(folder / name);
    packlist[name] = Quillmore::MD5::ComputeHashString(bytes);
    if (!name.ends_with(".bin")) {
      list(name, bytes, name);
      continue;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> records;
    try {
      // ReadArchive sees only bytes, so the path is added to its errors here.
      records = ReadArchive(bytes);
    } catch (const engine::Error& e) {
      throw engine::FormatError(fmt::format("{}: {}", (folder / name).string(), e.what()));
    }
    for (const auto& [record, content] : records) {
      // Record names come out of the archive's own data and have not passed the check on folder
      // names, so they get the same one.
      if (record.find('|') != std::string::npos || !Brimwick::IsSafeRelativeName(record))
        throw engine::ArgumentError(fmt::format("{}: \"{}\" cannot be listed", name, record));
      list(record, content, name);
    }
  }
  PackageLists lists;
  for (const auto& [name, md5] : packlist) lists.packlist += fmt::format("{}|{}\n", name, md5);
  for (const auto& [name, f] : files)
    lists.files += fmt::format("{}|{}|{}|AssetType:0\n", name, f.md5, f.size);
  return lists;
}

// Takes a bundle either as it is or with the mask over the whole file. Masked entries do not
// matter here, because only the index is printed.
std::string ListBundle(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  bool scrambled = false;
  // The mask is tried on a copy. If the magic is missing there too, the unchanged bytes go on to
  // ReadBundleIndex, which then judges the file as given.
  if (!engine::HasBundleMagic(bytes)) {
    std::vector<std::uint8_t> plain = bytes;
    Scramble(plain);
    if (engine::HasBundleMagic(plain)) {
      bytes = std::move(plain);
      scrambled = true;
    }
  }
  const engine::BundleIndex index = engine::ReadBundleIndex(bytes);
  std::string out =
      fmt::format("bundle \"{}\": format {}, {} {}, {} bytes{}\n", index.name, engine::BundleFormat::kVersion,
                  index.entries.size(), index.entries.size() == 1 ? "entry" : "entries", bytes.size(),
                  scrambled ? ", scrambled with the script mask" : "");
  // The heading's third column is 10 wide to match the rows below: 8 hex digits plus 2 spaces.
  out += fmt::format("{:<10}{:>12}  {:<10}{}\n", "type", "size", "crc32", "name");
  for (const engine::BundleEntry& e : index.entries)
    out += fmt::format("{:<10}{:>12}  {:08x}  {}\n", engine::AssetTypeName(e.type), e.size, e.crc, e.name);
  return out;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::error_code ec;
  // Also refuses a directory, which is not a regular file.
  if (!fs::is_regular_file(path, ec)) throw engine::FileNotFoundError("no file at", path.string());
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that failed to open yields no bytes, just like an empty file; is_open tells the two
  // apart.
  if (!in.is_open() || in.bad()) throw engine::IoError(fmt::format("cannot read {}", path.string()));
  return bytes;
}

void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  // The error code is not read, because a folder that could not be made shows up as a failed open
  // below.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write error that appears only then, such as a full disk, is
  // still seen by the test that follows.
  out.close();
  if (!out) throw engine::IoError(fmt::format("cannot write {}", path.string()));
}

}  // namespace zr5::pack
