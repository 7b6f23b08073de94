#pragma once
// A named key-value store in the documents folder: keys (text) to values (numbers or `true`;
// nothing is an absent key). Changes stay in memory until save().
//
// Damage never costs saved progress: save() keeps the previous good file as "<name>.store.bak"
// before it replaces "<name>.store", so a file that is missing, truncated or garbled on open
// falls back to the last good save. With integrity control on, every saved value carries a
// check value; verify() names the keys whose values do not match it, and takes those values
// back from the last good save when it holds a value that does match, else drops them.
// A file that cannot be read at all is copied to "<file>.damaged" before anything replaces
// it, so a person can still look at it. The store never writes a file it would not open
// again: a save over the size limit is refused and the previous save stays.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/IntegrityCheck.h"
#include "engine/storage/StoreFile.h"
#include "engine/storage/StoreValue.h"

namespace qv {

class DocumentsFolder;

class KeyValueStore {
 public:
  // A store file longer than this is taken as damaged (the game's stores are a few kB).
  static constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;
  // What accepted values may take, so that they can never fill the file: a key of at most
  // 128 bytes, at most 2048 keys (the game's longest key is "c_" and a character name of at
  // most 64 bytes, and it keeps about 250 keys). A value is a number or true, a few bytes.
  // Even a full store of keys that need escaping in JSON (six bytes a byte, twice: value and
  // check) stays under half of kMaxFileBytes, so the game's own saves always fit.
  static constexpr std::size_t kMaxKeyBytes = 128;
  static constexpr std::size_t kMaxKeys = 2048;

  // Store names: letters, digits, '_', '-' and '.', not starting with '.', at most 64 long.
  static bool isValidName(std::string_view name);

  // Opens the store of that name with the values of its last good save (empty when there is
  // none). nullptr, with a log line, for an invalid name. The folder is not owned and must
  // outlive the store.
  static std::unique_ptr<KeyValueStore> open(const DocumentsFolder& folder, std::string_view name);

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  const std::string& name() const { return name_; }

  MaybeStoreValue get(std::string_view key) const;
  // The number held; `fallback` when the key is absent or holds `true`.
  double getNumber(std::string_view key, double fallback = 0.0) const;
  bool has(std::string_view key) const { return get(key).has_value(); }
  std::vector<std::string> keys() const;  // sorted

  // Keys are UTF-8 text: the file is JSON, and a key it cannot hold exactly would fail its
  // check value at the next launch.
  static bool isValidKey(std::string_view key);

  // Nothing removes the key. A key that is not valid UTF-8 or longer than kMaxKeyBytes, a new
  // key past kMaxKeys and a number that is not finite are refused (logged, lastError() says
  // why, no change); false then. A key past the bounds is also told to the save observer as
  // a value that could not be kept. A file read at open drops the keys past kMaxKeyBytes.
  bool set(std::string_view key, MaybeStoreValue value);
  // Sets only when the key holds nothing. True when it set.
  bool setIfNew(std::string_view key, StoreValue value);
  // Sets only when the key holds nothing or a smaller number. True when it set.
  bool setIfHigher(std::string_view key, double value);
  // Adds `amount` to the number held (absent counts as 0). A key holding `true` is left alone.
  void increment(std::string_view key, double amount = 1.0);

  // Writes the whole store. False (and "File error: " in the log, lastError() saying why)
  // when it could not, or when the file would be larger than kMaxFileBytes; the previous
  // save is then still on disk, and the values stay in memory.
  bool save();
  // Told after every save() whether it wrote the file (the game tells the player when its
  // progress could not be kept). Empty: nobody is told.
  using SaveObserver = std::function<void(bool saved)>;
  void setSaveObserver(SaveObserver observer) { saveObserver_ = std::move(observer); }
  // Values changed in memory since the last good save (or the open).
  bool hasUnsavedChanges() const { return unsaved_; }
  // Why the last refused set() or failed save() failed; "" after one that succeeded.
  const std::string& lastError() const { return lastError_; }
  // Removes the store's files and empties it. True when no file is left.
  bool deleteStore();

  // Whether the store's file takes part in the device backup. Recorded with the store; the
  // desktop has no device backup, so there it has no further effect.
  void setBackupSync(bool on) { contents_.backupSync = on; }
  bool backupSync() const { return contents_.backupSync; }

  // From now on each saved value carries a check value made with the digest and salt.
  void enableIntegrity(Digest digest, std::string salt);
  bool integrityEnabled() const { return integrity_.has_value(); }
  // The keys whose values cannot be trusted (sorted): check value missing or wrong, or an
  // entry of the wrong type in the file. Those keys are then mended as described above, so a
  // second call answers only what changed since.
  std::vector<std::string> verify();

  // Where the store lives (for tests and tools).
  const std::filesystem::path& filePath() const { return file_; }
  std::filesystem::path backupPath() const;
  // Where an unreadable file is kept: "<file>.damaged" beside it.
  static std::filesystem::path damagedPathFor(const std::filesystem::path& file);

 private:
  KeyValueStore(const DocumentsFolder& folder, std::string name, std::filesystem::path file);
  void load();
  // Copies a file that could not be read to its ".damaged" name (replacing an older copy).
  void keepDamaged(const std::filesystem::path& path) const;
  bool refuse(std::string why);
  bool write();
  std::optional<StoreContents> readFile(const std::filesystem::path& path, std::string& error) const;
  void updateCheck(const std::string& key);
  bool checkMatches(const StoreContents& contents, const std::string& key) const;
  // Whether the backup reads whole and every value in it matches its check.
  bool backupIsGoodSave() const;

  const DocumentsFolder& folder_;
  std::string name_;
  std::filesystem::path file_;
  StoreContents contents_;
  std::optional<IntegrityCheck> integrity_;
  // The main file was read back whole (or written by us): it may become the backup.
  bool fileTrusted_ = false;
  // Keys the game changed before integrity control was on: checked from when it comes on.
  std::set<std::string> changedUnchecked_;
  std::string lastError_;
  bool unsaved_ = false;
  SaveObserver saveObserver_;
};

}  // namespace qv
