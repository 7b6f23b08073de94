/*
 * Builds espeak-ng command lines and runs each as a child process, blocking until it exits.
 * Speaking and the version query share one runner: speech reaches disk through espeak-ng's own WAV
 * option with stdout discarded, while the version query captures stdout in a scratch file and
 * reads it back.
 */
#include "tools/assetgen/audio/Espeak.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace assetgen::audio {

namespace {

// Starts espeak-ng with `args`, stdout to `stdoutPath` (or /dev/null), waits, returns its status.
bool runEspeak(const std::vector<std::string>& args, const std::string& stdoutPath,
               std::string& error) {
  // Holds bare pointers into `program` and `copies`, so both must stay alive and unresized until
  // the spawn call returns.
  std::vector<char*> argv;
  std::string program = "espeak-ng";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;  // posix_spawn wants mutable strings
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Returns an error number directly instead of setting errno, so the result is compared with 0,
  // not -1.
  const int rc = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start espeak-ng (is it installed?)";
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs; only EINTR retries, any other
  // error gives up.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost track of espeak-ng";
      return false;
    }
  }
  // Death by a signal counts as failure too, since WEXITSTATUS means something only after a normal
  // exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "espeak-ng failed";
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> espeakArguments(const SpeakerVoice& v, const std::string& text,
                                         const std::filesystem::path& wavPath) {
  // "--" ends the options: a text starting with "-" stays a text.
  return {"-v", v.voice, "-p", std::to_string(v.pitch), "-s", std::to_string(v.speed),
          "-a", "160", "-g", "0", "-z", "-w", wavPath.string(), "--", text};
}

bool speakToWav(const SpeakerVoice& v, const std::string& text,
                const std::filesystem::path& wavPath, std::string& error) {
  return runEspeak(espeakArguments(v, text, wavPath), "", error);
}

std::string espeakVersion(const std::filesystem::path& scratchDir) {
  const auto out = scratchDir / "espeak-version.txt";
  std::string error;
  // The error text is dropped here; callers see just the empty string.
  if (!runEspeak({"--version"}, out.string(), error)) return "";
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  in.close();
  std::filesystem::remove(out);
  return line;
}

}  // namespace assetgen::audio
