/*
 * Turns the arguments of the pack tool into one run of a pack function. Run hands them to Parse,
 * which fills a Command and rejects option mixes that do not fit the mode, and Execute then
 * dispatches on that mode. Because parsing ends before Execute starts, a usage error leaves the
 * disk untouched. Failures travel as exceptions up to Run, which turns them into an exit code.
 */
#include "tools/pack/cli.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "engine/log/error.h"
#include "tools/pack/pack.h"

namespace zr5::pack {
namespace {

namespace fs = std::filesystem;

// Marks mistakes in the arguments themselves. Run catches this type apart from other exceptions,
// adds the usage text and returns 2 instead of 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Mode { Folder, Scripts, List, Manifest, Archive, Lists, Clip };

// The Used flags record that an option was typed, so that Parse can refuse it in the wrong mode
// instead of silently ignoring it.
struct Command {
  // Folder stays in force when no mode option appears, as in "zr5-pack data -o data.bundle".
  Mode mode = Mode::Folder;
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::string> name;
  FolderOptions folder;
  ScriptOptions scripts;
  bool folderOptionsUsed = false;  // --type, --ext and the scramble options
  bool nameUsed = false;
  bool plainUsed = false;
};

// Reads the arguments left to right and checks the combination only once all are known, so options
// may stand before or after the input. On return, input is set, and output is set in every mode
// except List and Lists; Execute dereferences both without testing them.
Command Parse(std::span<const std::string_view> args) {
  Command c;
  bool modeSet = false;
  auto setMode = [&](Mode m) {
    // A second mode option is refused even when it repeats the first, so "--list --list" fails
    // too.
    if (modeSet)
      throw UsageError("--scripts, --manifest, --archive, --lists, --clip and --list cannot be combined");
    c.mode = m;
    modeSet = true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option or an input.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(fmt::format("{} needs a value", a));
      return std::string(args[++i]);
    };
    if (a == "--scripts") {
      setMode(Mode::Scripts);
    } else if (a == "--list") {
      setMode(Mode::List);
    } else if (a == "--manifest") {
      setMode(Mode::Manifest);
    } else if (a == "--archive") {
      setMode(Mode::Archive);
    } else if (a == "--lists") {
      setMode(Mode::Lists);
    } else if (a == "--clip") {
      setMode(Mode::Clip);
    } else if (a == "-o" || a == "--output") {
      c.output = value();
    } else if (a == "--name") {
      c.name = value();
      c.nameUsed = true;
    } else if (a == "--type") {
      const std::string v = value();
      c.folder.type = engine::ParseAssetType(v);
      if (!c.folder.type) throw UsageError(fmt::format("unknown type \"{}\"", v));
      c.folderOptionsUsed = true;
    } else if (a == "--ext") {
      const std::string v = value();
      const std::size_t eq = v.find('=');
      // Splits at the first "=": in ".dat=text" it sits at index 4, leaving ".dat" and "text".
      std::optional<engine::AssetType> type =
          eq == std::string::npos ? std::nullopt : engine::ParseAssetType(v.substr(eq + 1));
      // eq < 2 refuses a bare dot as the extension: ".=text" has its "=" at index 1, ".a=text" at
      // index 2.
      if (v.size() < 2 || v[0] != '.' || eq == std::string::npos || eq < 2 || !type)
        throw UsageError(fmt::format("--ext wants .EXT=TYPE, not \"{}\"", v));
      // TypeOf lowers a file's extension before the lookup, so the key must be lower case as well;
      // ".PNG" kept as typed would never match.
      std::string ext = v.substr(0, eq);
      for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      c.folder.extensionTypes[ext] = *type;
      c.folderOptionsUsed = true;
    } else if (a == "--scramble") {
      c.folder.scrambleFile = true;
      c.folderOptionsUsed = true;
    } else if (a == "--scramble-entries") {
      c.folder.scrambleEntries = true;
      c.folderOptionsUsed = true;
    } else if (a == "--plain") {
      c.scripts.scrambleBundles = false;
      c.plainUsed = true;
    } else if (a.starts_with("-") && a.size() > 1) {
      throw UsageError(fmt::format("unknown option {}", a));
    } else {
      // A lone "-" also lands here and is taken as a path, since the option test wants more than
      // one character.
      if (c.input) throw UsageError("more than one input");
      c.input = std::string(a);
    }
  }
  if (!c.input) throw UsageError("no input given");
  // --list prints and writes no file, so an output is refused along with the pack options.
  if (c.mode == Mode::List && (c.output || c.folderOptionsUsed || c.nameUsed || c.plainUsed))
    throw UsageError("--list takes only the bundle file");
  if ((c.mode == Mode::Archive || c.mode == Mode::Lists || c.mode == Mode::Clip) &&
      (c.folderOptionsUsed || c.nameUsed || c.plainUsed))
    throw UsageError(
        "--archive, --clip and --lists take no options besides their input (and -o for --archive and "
        "--clip)");
  if (c.mode == Mode::Lists && c.output) throw UsageError("--lists writes into its folder; it takes no -o");
  // List prints to the stream and Lists puts fixed file names into its input folder; the other
  // modes must be told where to write.
  if (c.mode != Mode::List && c.mode != Mode::Lists && !c.output) throw UsageError("no output given (-o)");
  if (c.mode == Mode::Scripts && (c.folderOptionsUsed || c.nameUsed))
    throw UsageError("--name, --type, --ext and the scramble options are for folder bundles");
  if (c.mode == Mode::Manifest && (c.folderOptionsUsed || c.plainUsed))
    throw UsageError("--manifest takes only --name besides its description and output");
  // The checks above have already refused --plain in the other modes, and Scripts accepts it, so
  // Folder is the one left.
  if (c.mode == Mode::Folder && c.plainUsed) throw UsageError("--plain is for --scripts");
  return c;
}

// An output inside the input folder would be packed by the next run.
void RefuseOutputInside(const fs::path& folder, const fs::path& output) {
  std::error_code ec;
  // weakly_canonical resolves links and ".." and accepts an output that does not exist yet.
  const fs::path base = fs::weakly_canonical(folder, ec);
  const fs::path target = fs::weakly_canonical(output, ec);
  const fs::path rel = target.lexically_relative(base);
  // The comparison goes by path component. For folder "data", "data/out/x" gives "out/x" and is
  // refused, while "data-old/x" gives "../data-old/x" and passes. The folder itself gives "." and
  // is refused; an empty result means that no relative path exists, as between two drives.
  if (!rel.empty() && *rel.begin() != "..")
    throw engine::ArgumentError(
        fmt::format("the output {} lies inside the input folder {}", output.string(), folder.string()));
}

// Needs a Command that came through Parse. The cases that call WriteFile have their whole result
// in memory first, so a failed pack leaves an existing output as it was. Scripts differs, because
// PackScripts writes its files itself.
int Execute(const Command& c, std::ostream& out) {
  const fs::path input(*c.input);
  switch (c.mode) {
    case Mode::List: {
      out << ListBundle(ReadFile(input));
      return 0;
    }
    case Mode::Folder: {
      const fs::path output(*c.output);
      RefuseOutputInside(input, output);
      FolderOptions options = c.folder;
      // Without --name, an output of "out/ui.bundle" stores the name "ui.bundle"; the directory
      // part is dropped.
      options.bundleName = c.name ? *c.name : output.filename().string();
      const std::vector<std::uint8_t> file = PackFolder(input, options);
      WriteFile(output, file);
      out << fmt::format("{}: bundle \"{}\", {} bytes\n", output.string(), options.bundleName, file.size());
      return 0;
    }
    case Mode::Manifest: {
      const fs::path output(*c.output);
      ManifestOptions options;
      // Otherwise the default that ManifestOptions carries stays in place.
      if (c.name) options.bundleName = *c.name;
      const std::vector<std::uint8_t> file = PackManifest(input, options);
      WriteFile(output, file);
      out << fmt::format("{}: manifest bundle \"{}\", {} bytes\n", output.string(), options.bundleName,
                         file.size());
      return 0;
    }
    case Mode::Archive: {
      const fs::path output(*c.output);
      RefuseOutputInside(input, output);
      const std::vector<std::uint8_t> file = PackArchive(input);
      WriteFile(output, file);
      out << fmt::format("{}: archive, {} bytes\n", output.string(), file.size());
      return 0;
    }
    case Mode::Clip: {
      const fs::path output(*c.output);
      const std::vector<std::uint8_t> text = ReadFile(input);
      // The path is passed along as the label for error messages.
      const std::vector<std::uint8_t> file = PackPoseClip(
          std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), input.string());
      WriteFile(output, file);
      out << fmt::format("{}: pose clip, {} bytes\n", output.string(), file.size());
      return 0;
    }
    case Mode::Lists: {
      // Both lists are complete before either is written, so a name that cannot be listed leaves
      // the previous lists in place.
      const PackageLists lists = MakePackageLists(input);
      WriteFile(
          input / "packlist.txt",
          std::span(reinterpret_cast<const std::uint8_t*>(lists.packlist.data()), lists.packlist.size()));
      WriteFile(input / "files.txt",
                std::span(reinterpret_cast<const std::uint8_t*>(lists.files.data()), lists.files.size()));
      out << fmt::format("{}: packlist.txt and files.txt written\n", input.string());
      return 0;
    }
    case Mode::Scripts: {
      const fs::path output(*c.output);
      // Has to come before PackScripts, which starts writing into the output folder on its own.
      RefuseOutputInside(input, output);
      const ScriptPackResult result = PackScripts(input, output, c.scripts);
      // The key is the file name on disk; b.name is the readable name stored inside the bundle.
      for (const ScriptBundle& b : result.bundles)
        out << fmt::format("{}: bundle \"{}\", {} scripts\n", (output / b.key).string(), b.name,
                           b.scripts.size());
      out << fmt::format("{}: {} bundles named\n", (output / "md5.txt").string(), result.bundles.size());
      for (const std::string& f : result.copied) out << fmt::format("{}: copied\n", (output / f).string());
      return 0;
    }
  }
  // Each enumerator returns from its own case, so this is reached only with a mode value outside
  // the enum.
  return 1;
}

}  // namespace

// Repeats the extension table of DefaultType and the name defaults by hand, so a change there
// needs the same change in this text.
std::string Usage() {
  return R"(usage:
  zr5-pack FOLDER -o FILE [options]   pack every file below FOLDER into the bundle FILE
  zr5-pack --scripts FOLDER -o DIR    pack a Lua script folder into the script bundles and md5.txt in DIR
  zr5-pack --manifest DESC -o FILE    write the manifest bundle of the bundles and dependencies in DESC
  zr5-pack --archive FOLDER -o FILE   pack every file below FOLDER into the first-run archive FILE (.bin)
  zr5-pack --lists FOLDER             write packlist.txt and files.txt of the packaged folder FOLDER into it
  zr5-pack --clip TEXT -o FILE        write the pose clip of the text form TEXT (JSON) in its byte form
  zr5-pack --list FILE                print a bundle's index

options for FOLDER bundles:
  --name NAME          the name stored in the bundle (default: FILE's file name)
  --type TYPE          store every entry as TYPE: text, bytes, template, texture, sprite, manifest,
                       scene, font, shader, material, audio, data, skeleton, poseclip or a number
                       (default: by extension)
  --ext .EXT=TYPE      files ending in .EXT are TYPE (repeatable; defaults: .txt .json .xml .csv .lua
                       .ini .conf .md text, .prefab template, .png .jpg .jpeg texture, .sprites sprite,
                       .scene scene, .ttf .otf font, .shader shader, .mat material, .wav .ogg audio,
                       .asset data, .skeleton skeleton, .qvani poseclip, everything else bytes); without --type a
                       file NAME.QVAni.json is a pose clip's text form, packed as NAME.QVAni
  --scramble-entries   combine every entry's bytes with the script mask
  --scramble           combine the whole bundle file with the script mask
option for --scripts:
  --plain              write the script bundles unscrambled (md5.txt is always scrambled)
option for --manifest:
  --name NAME          the name stored in the manifest bundle (default: Android)
)";
}

int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  // Help is recognised only as the sole argument; next to others, Parse rejects it as an unknown
  // option and the exit code is 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << Usage();
    return 0;
  }
  try {
    return Execute(Parse(args), out);
  } catch (const UsageError& e) {
    // This handler must stay ahead of the std::exception one, which would also match a UsageError
    // and return 1.
    err << "zr5-pack: " << e.what() << "\n" << Usage();
    return 2;
  } catch (const std::exception& e) {
    err << "zr5-pack: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zr5::pack
