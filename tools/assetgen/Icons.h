#pragma once
// The game's icon for desktops and the window: a cheerful orange with a face, in the sprites'
// cartoon style, drawn at every size a desktop asks for as icons/quorvel-N.png.

#include <filesystem>

namespace assetgen {

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Writes every size into shareDir/icons. False (and prints why) when one could not be written.
bool writeIcons(const std::filesystem::path& shareDir);

}  // namespace assetgen
