#pragma once
// Every sound of the game, made here: effects and music by our own synthesis, voice clips by
// espeak-ng, all written as Ogg Vorbis. Also the font and its licence.

#include <filesystem>

namespace assetgen::audio {

// Writes shareDir/sounds/*.ogg (effects and the music streams) and shareDir/voices/THEME/*.ogg.
// Outputs whose inputs did not change are kept. Returns false (and prints why) on error.
bool generateSounds(const std::filesystem::path& shareDir, const std::filesystem::path& dataDir);

// Copies the game font as shareDir/fonts/CuteHandWriting.otf (Comic Neue Bold, OFL) and the
// CJK fallback as shareDir/fonts/CJKFallback.ttc (WenQuanYi Micro Hei), each with its licence
// beside it (NAME-LICENSE.txt). Returns false (and prints why) when a source font is missing.
bool installFonts(const std::filesystem::path& shareDir);

}  // namespace assetgen::audio
