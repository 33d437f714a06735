#pragma once
// Static file and folder helpers. All paths are full paths; no helper creates a missing parent folder
// unless it says so.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FileManager {
 public:
  FileManager() = delete;

  // Whether a file (anything but a folder) exists at the path.
  static bool FileExist(std::string_view filePath);
  // Whether a folder exists at the path.
  static bool DirectoryExist(std::string_view dir);

  // Replaces destFile with the bytes of sourceFile. A failure logs "Copy file error: " and the error.
  static void BinaryCopyFile(std::string_view sourceFile, std::string_view destFile);
  // Replaces destFile with the text of sourceFile (see ReadFileString), written as UTF-8 without a
  // byte-order mark. A failure logs "Copy file error: " and the error.
  static void StringCopyFile(std::string_view sourceFile, std::string_view destFile);
  // Creates or replaces a text file, UTF-8 without a byte-order mark; the folder must exist. A failure
  // logs "Write file error: " and the error.
  static void WriteFile(std::string_view filePath, std::string_view content);
  // Creates or replaces a file with the bytes, then logs "Write file to " and the path. A failure logs
  // "Write file error: " and the error.
  static void WriteFile(std::string_view filePath, std::span<const std::uint8_t> bytes);
  // Every file these helpers replace is written beside its target as "<target>.new" first, flushed to
  // the disk and renamed over the target, so a failed or interrupted write leaves the old file whole.

  // The whole file. A missing file throws engine::FileNotFoundError, an unreadable one engine::IoError.
  static std::vector<std::uint8_t> ReadFileByte(std::string_view filePath);
  // The whole file as text, its encoding taken from a byte-order mark (UTF-8 without one). Errors as
  // ReadFileByte.
  static std::string ReadFileString(std::string_view filePath);

  // Empties a folder, keeping files by extension: when `recursive`, every subfolder is cleared the same
  // way first and removed when nothing is left in it. Then each file directly in the folder is deleted
  // unless its name has a "." and savePattern holds its key, the piece between the first "." and the
  // next one (or the end): "a.ab" has the key "ab", "a.lua.bytes" the key "lua". Logs "Clear path: " and
  // the path. Links are never followed: a link counts as a file and only the link is deleted.
  // Errors throw engine::FileNotFoundError (no such folder) or engine::IoError.
  static void ClearPath(std::string_view path, const std::vector<std::string>& savePattern, bool recursive);
  // Deletes everything in a folder tree, read-only files included; the folder itself stays, empty. Links
  // are deleted, not followed. Errors as ClearPath.
  static void DeleteFolder(std::string_view dir);
  // Copies a folder tree: destinationPath is created when missing, then every file of sourcePath is
  // copied into it (a file already there is an error) and every folder copied the same way. Errors as
  // ClearPath.
  static void CopyDirectory(std::string_view sourcePath, std::string_view destinationPath);
};
