#pragma once

#include <QString>

#include <string>

#include "model/MediaAsset.h"
#include "model/SourceBounds.h"

namespace lumivane {

// The library's texts and small measures, shared by tiles, rows, menus and tests.
namespace LibraryText {

// Rows' thumbnails: 64 wide up to a panel 252 wide, then 0.21 more per point, at most 104.
double rowThumbWidth(double panelWidth);
// A 16:9 thumbnail's height for its width, whole points (halves away from zero).
int thumbHeight(double width);

// "0:12" for video, "0:05  ·  Audio" for sound, "Photo" for a picture.
std::string assetSubtitle(const MediaAsset& asset);
// A row's tooltip: "Beach · 0:12 · 1920×1080 · 23.98 fps".
std::string assetDescription(const MediaAsset& asset);
// "Shoot · 3 items. Double-click to open; …" or, for a folder gone from disk, how to locate it.
std::string folderHelp(const std::string& name, bool missing, long long count);
// "1 item", "0 items".
std::string itemCount(long long count);
// The last component of a folder's path.
std::string folderName(const std::string& path);

// A tooltip that shows `text` as typed, also when it looks like markup ("<b>x.mov").
QString plainToolTip(const std::string& text);

inline constexpr const char* incomingHelp = "Being written by the app it came from. Delete cancels it.";

// One step of hover scrubbing at x over a thumbnail `width` wide showing a video whose content lies in
// its file's seconds `content`: the clamped position, the fraction, the file's second asked of the scrub
// frames (one of 61 steps) and the one the source preview shows, both kept inside the content.
struct ScrubStep {
    double x = 0;
    double fraction = 0;
    double frameTime = 0;
    double previewTime = 0;
};
ScrubStep scrubStep(double x, double width, const SourceBounds& content);

}  // namespace LibraryText

}  // namespace lumivane
