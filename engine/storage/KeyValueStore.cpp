/*
 * Keeps one named map of keys to numbers or true in memory and moves it to and from a main file
 * with a backup beside it. Opening reads the main file, then the backup if that fails, and starts
 * empty when neither reads. Setters change contents_ alone; write() encodes it, renames the old
 * main file to the backup and writes the new one. fileTrusted_ links these steps: loading or
 * writing the main file sets it, a failed verify() or deleteStore() clears it, and the main file
 * is renamed to the backup only while it is set. Check values are compared only after
 * enableIntegrity().
 */
#include "engine/storage/KeyValueStore.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {

bool KeyValueStore::isValidName(std::string_view name) {
  // open() puts the name at the front of a file name. Slashes are outside the accepted set and a
  // leading dot is refused, so "a/b", ".." and a name of 65 bytes all fail.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool KeyValueStore::isValidKey(std::string_view key) {
  // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
  // above U+10FFFF.
  std::size_t i = 0;
  // Each pass consumes one character. For the bytes E2 82 AC the lead E2 gives extra = 2, both
  // followers lie within 80 to BF, and i moves on by 3. An empty key skips the loop and is
  // accepted.
  while (i < key.size()) {
    const auto b = static_cast<unsigned char>(key[i]);
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      // Some leads need a narrower second byte. E0 80 would begin an overlong form and so would F0
      // 80, ED A0 begins the surrogates at U+D800, and F4 90 would be U+110000.
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // i + extra is the index of the character's last byte. A key that is just C3 gives 0 + 1 >= 1
    // and returns here, before the loop below would read past the end.
    if (i + extra >= key.size()) return false;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(key[i + k]);
      const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (c < lo || c > hi) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const DocumentsFolder& folder,
                                                   std::string_view name) {
  if (!isValidName(name)) {
    folder.log().write("File error: refused store name \"" + std::string(name) + "\"");
    return nullptr;
  }
  std::string file = std::string(name) + ".store";
  auto path = folder.pathFor(file);
  if (!path) return nullptr;
  // The constructor is private, so std::make_unique could not call it. load() has no result: a
  // store whose files cannot be read still opens, but empty.
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(folder, std::string(name), *path));
  store->load();
  return store;
}

KeyValueStore::KeyValueStore(const DocumentsFolder& folder, std::string name,
                             std::filesystem::path file)
    : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}

std::filesystem::path KeyValueStore::backupPath() const {
  std::filesystem::path bak = file_;
  bak += ".bak";
  return bak;
}

std::filesystem::path KeyValueStore::damagedPathFor(const std::filesystem::path& file) {
  std::filesystem::path damaged = file;
  damaged += ".damaged";
  return damaged;
}

void KeyValueStore::keepDamaged(const std::filesystem::path& path) const {
  // Copied, not moved: until the next save the damaged file stays where it was found, so a
  // launch that ends before saving finds exactly what this one found.
  const auto damaged = damagedPathFor(path);
  // Copying to a temporary name and then renaming means a copy that stops halfway never appears
  // under the ".damaged" name or spoils an older copy there.
  const auto tmp = AtomicFile::temporaryFor(damaged);
  std::error_code ec;
  std::filesystem::copy_file(path, tmp, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(tmp, damaged, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    folder_.log().write("Store " + name_ + ": cannot keep the damaged file " + path.filename().string());
    return;
  }
  AtomicFile::syncFolder(damaged.parent_path());
  folder_.log().write("Store " + name_ + ": the damaged file is kept as " + damaged.filename().string());
}

std::optional<StoreContents> KeyValueStore::readFile(const std::filesystem::path& path,
                                                     std::string& error) const {
  auto text = AtomicFile::read(path, error, kMaxFileBytes);
  if (!text) return std::nullopt;
  auto contents = StoreFile::parse(*text, error);
  if (!contents) return contents;
  // Keys no set() would accept (an older build took any length): they are not kept, so the
  // store can hold what the game saves.
  std::size_t dropped = 0;
  for (auto it = contents->values.begin(); it != contents->values.end();) {
    if (it->first.size() > kMaxKeyBytes) {
      // The check goes first, because it->first belongs to the entry that the next line destroys.
      // That erase returns the following entry, so this branch must not advance the iterator
      // again.
      contents->checks.erase(it->first);
      it = contents->values.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  if (dropped)
    folder_.log().write("Store " + name_ + ": dropped " + std::to_string(dropped) + " key(s) longer than " +
                        std::to_string(kMaxKeyBytes) + " bytes from " + path.filename().string());
  return contents;
}

void KeyValueStore::load() {
  std::error_code ec;
  const bool mainExists = std::filesystem::exists(file_, ec);
  std::string error;
  if (mainExists) {
    if (auto contents = readFile(file_, error)) {
      contents_ = std::move(*contents);
      fileTrusted_ = true;
      return;
    }
    folder_.log().write("Store " + name_ + ": damaged file (" + error + "), opening the last good save");
    keepDamaged(file_);
  }
  // A missing main file next to a backup is a save cut short between its two renames.
  if (std::filesystem::exists(backupPath(), ec)) {
    std::string backupError;
    if (auto contents = readFile(backupPath(), backupError)) {
      // fileTrusted_ stays false here. Otherwise the next save would rename a damaged main file
      // over the very backup these values came from.
      contents_ = std::move(*contents);
      return;
    }
    folder_.log().write("Store " + name_ + ": damaged backup (" + backupError + ")");
    keepDamaged(backupPath());
  }
  // With neither file present nothing is logged, since that is simply a new store.
  if (mainExists) folder_.log().write("Store " + name_ + ": no good save, starting empty");
}

MaybeStoreValue KeyValueStore::get(std::string_view key) const {
  auto it = contents_.values.find(std::string(key));
  if (it == contents_.values.end()) return std::nullopt;
  return it->second;
}

double KeyValueStore::getNumber(std::string_view key, double fallback) const {
  auto v = get(key);
  return v ? v->numberOr(fallback) : fallback;
}

std::vector<std::string> KeyValueStore::keys() const {
  std::vector<std::string> out;
  out.reserve(contents_.values.size());
  for (const auto& entry : contents_.values) out.push_back(entry.first);
  return out;
}

bool KeyValueStore::refuse(std::string why) {
  // Always answers false, so set() can record the reason, log it and return in one statement.
  lastError_ = std::move(why);
  folder_.log().write("Store " + name_ + ": " + lastError_);
  return false;
}

bool KeyValueStore::set(std::string_view keyView, MaybeStoreValue value) {
  if (!isValidKey(keyView)) return refuse("refused a key that is not UTF-8 text");
  if (keyView.size() > kMaxKeyBytes) {
    refuse("refused a key of " + std::to_string(keyView.size()) + " bytes, more than the " +
           std::to_string(kMaxKeyBytes) + " a key may have: \"" + std::string(keyView.substr(0, 32)) +
           "...\" not saved");
    // Nothing reaches save() for a refused key, so the observer has to be told from here. The
    // length limit also applies when the value is nullopt.
    if (saveObserver_) saveObserver_(false);
    return false;
  }
  std::string key(keyView);
  // Only growth is limited. With 2048 keys held, changing or removing one of them still works,
  // while a new key is refused.
  if (value && contents_.values.size() >= kMaxKeys && !contents_.values.count(key)) {
    refuse("holds " + std::to_string(contents_.values.size()) + " keys, the most it may: " + key +
           " not saved");
    if (saveObserver_) saveObserver_(false);
    return false;
  }
  // JSON has no form for NaN or infinity; nlohmann would write null, and StoreFile::parse() would
  // then reject the entry.
  if (value && value->isNumber() && !std::isfinite(value->number()))
    return refuse("refused a number that is not finite for " + key);
  lastError_.clear();
  unsaved_ = true;
  if (value)
    contents_.values.insert_or_assign(key, *value);
  else
    contents_.values.erase(key);
  if (integrity_) {
    updateCheck(key);
  } else {
    // The old check value was made for the old value, so it must not be saved beside the new one.
    // The noted key gets a fresh check in enableIntegrity().
    contents_.checks.erase(key);
    changedUnchecked_.insert(key);
  }
  return true;
}

bool KeyValueStore::setIfNew(std::string_view key, StoreValue value) {
  if (has(key)) return false;
  set(key, value);
  // Looking the key up again covers a refused set(), which leaves it absent and so gives false.
  return has(key);
}

bool KeyValueStore::setIfHigher(std::string_view key, double value) {
  auto current = get(key);
  if (current && (!current->isNumber() || current->number() >= value)) return false;
  set(key, value);
  // Equality here proves that the set took effect, because an equal number already returned above.
  // With 10 held, 10 gives false and 12 is stored and gives true; a refused NaN leaves 10 and
  // gives false.
  return get(key) == MaybeStoreValue(value);
}

// The sum goes through set(), so one that overflows to infinity is refused and the old number
// stays.
void KeyValueStore::increment(std::string_view key, double amount) {
  auto current = get(key);
  if (current && !current->isNumber()) {
    folder_.log().write("Store " + name_ + ": cannot add to " + std::string(key) + ", it holds true");
    return;
  }
  set(key, (current ? current->number() : 0.0) + amount);
}

// integrity_ must be set when the key has a value, which the callers see to. An absent key loses
// its check, so no check outlives its value.
void KeyValueStore::updateCheck(const std::string& key) {
  auto it = contents_.values.find(key);
  if (it == contents_.values.end())
    contents_.checks.erase(key);
  else
    contents_.checks.insert_or_assign(key, integrity_->checkValue(name_, key, it->second));
}

bool KeyValueStore::backupIsGoodSave() const {
  std::error_code ec;
  if (!std::filesystem::exists(backupPath(), ec)) return false;
  std::string error;
  auto contents = readFile(backupPath(), error);
  // A backup that opens but holds rejected entries does not count as good, since those values
  // could not be restored from it. Without integrity control this is the last test.
  if (!contents || !contents->rejectedKeys.empty()) return false;
  if (integrity_)
    for (const auto& entry : contents->values)
      if (!checkMatches(*contents, entry.first)) return false;
  return true;
}

// Works on the store's own contents and on a backup alike, and needs integrity_ set. A value
// without a check counts as a mismatch.
bool KeyValueStore::checkMatches(const StoreContents& contents, const std::string& key) const {
  auto value = contents.values.find(key);
  auto check = contents.checks.find(key);
  return value != contents.values.end() && check != contents.checks.end() &&
         check->second == integrity_->checkValue(name_, key, value->second);
}

void KeyValueStore::enableIntegrity(Digest digest, std::string salt) {
  // This must come before the loop below, because updateCheck() uses integrity_ to compute the
  // check values.
  integrity_.emplace(digest, std::move(salt));
  contents_.digest = IntegrityCheck::digestName(digest);
  // Values loaded from the file keep the check values they were saved with (verify compares
  // them); values the game set since opening are its own and get fresh ones.
  for (const auto& key : changedUnchecked_) updateCheck(key);
  changedUnchecked_.clear();
}

std::vector<std::string> KeyValueStore::verify() {
  // A set merges entries rejected on reading with failed checks, sorted and without duplicates.
  // Mending waits until the scan is over, as erasing during it would invalidate the iteration.
  std::set<std::string> failed(contents_.rejectedKeys.begin(), contents_.rejectedKeys.end());
  contents_.rejectedKeys.clear();
  if (integrity_) {
    for (const auto& entry : contents_.values)
      if (!checkMatches(contents_, entry.first)) failed.insert(entry.first);
  }
  if (failed.empty()) return {};
  // The file on disk holds untrusted values: the next save must not make it the backup.
  fileTrusted_ = false;

  std::string error;
  std::optional<StoreContents> backup = readFile(backupPath(), error);
  std::string names;
  for (const auto& key : failed) {
    names += (names.empty() ? "" : ", ") + key;
    bool restored = false;
    if (backup) {
      auto value = backup->values.find(key);
      // The backup's value has to pass its own check. If 900 is held with a check made for 300,
      // and the backup holds 300 with a matching check, 300 comes back. Without integrity control,
      // presence in the backup is enough.
      bool trusted = value != backup->values.end() && (!integrity_ || checkMatches(*backup, key));
      if (trusted) {
        contents_.values.insert_or_assign(key, value->second);
        restored = true;
      }
    }
    if (!restored) contents_.values.erase(key);
    // A restored value gets a fresh check and a dropped key loses its old one, so neither fails
    // again on the next call.
    if (integrity_) updateCheck(key);
  }
  folder_.log().write("Store " + name_ + ": values failed verification: " + names);
  return {failed.begin(), failed.end()};
}

bool KeyValueStore::save() {
  // write() has several exits; calling it from here tells the observer exactly once, whichever
  // exit it took.
  const bool saved = write();
  if (saveObserver_) saveObserver_(saved);
  return saved;
}

bool KeyValueStore::write() {
  std::string error;
  auto failed = [&](std::string why) {
    lastError_ = std::move(why);
    folder_.log().write("File error: " + lastError_);
    return false;
  };
  const std::string text = StoreFile::encode(name_, contents_);
  // Never write what the next open would refuse: that launch would start empty.
  if (text.size() > kMaxFileBytes)
    return failed("store " + name_ + " not saved: it would be " + std::to_string(text.size()) +
                  " bytes, more than the " + std::to_string(kMaxFileBytes) +
                  " a store may hold; the previous save is kept");
  // Parsing the text before any file is touched means a refusal here leaves both files on disk as
  // they were.
  if (!StoreFile::parse(text, error))
    return failed("store " + name_ + " not saved: it would not read back (" + error +
                  "); the previous save is kept");
  if (!folder_.ensureExists(error)) return failed(error);
  std::error_code ec;
  const bool hadGoodFile = fileTrusted_ && std::filesystem::exists(file_, ec);
  // After this rename there is no main file until the write below finishes; load() covers that gap
  // by opening the backup. If the rename fails, the save goes on and the older backup stays.
  if (hadGoodFile) {
    // The save being replaced becomes the backup; a damaged main file never does.
    if (std::rename(file_.c_str(), backupPath().c_str()) != 0)
      folder_.log().write("Store " + name_ + ": cannot keep the backup: " + std::strerror(errno));
  }
  // If this fails after the rename, the previous save lives on under the backup name. The next
  // attempt finds no main file, so it does not rename anything over that backup.
  if (!AtomicFile::write(file_, text, error)) return failed(error);
  fileTrusted_ = true;
  unsaved_ = false;
  lastError_.clear();
  // After recovering from a good backup, the first save leaves that backup alone, and the second
  // moves the first save into its place.
  if (!hadGoodFile && !backupIsGoodSave()) {
    // The very first save is also the first good backup, and so is the first save after a
    // recovery that found the backup damaged or tampered with (a copy of it is kept aside).
    if (!AtomicFile::write(backupPath(), text, error))
      folder_.log().write("Store " + name_ + ": cannot write the backup: " + error);
  }
  return true;
}

bool KeyValueStore::deleteStore() {
  contents_.values.clear();
  contents_.checks.clear();
  contents_.rejectedKeys.clear();
  changedUnchecked_.clear();
  fileTrusted_ = false;
  std::error_code ec;
  bool gone = true;
  for (const auto& path : {file_, backupPath(), AtomicFile::temporaryFor(file_),
                           AtomicFile::temporaryFor(backupPath())}) {
    // The result of remove() is not used: the existence test decides, so a file that was never
    // there counts as gone.
    std::filesystem::remove(path, ec);
    if (std::filesystem::exists(path, ec)) gone = false;
  }
  AtomicFile::syncFolder(file_.parent_path());
  return gone;
}

}  // namespace qv
