#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "platform/av/FrameGrabber.h"

namespace lumivane {

// The file's first decodable video track; none when it has none or can't be read. Any thread; blocks.
std::optional<av::TrackInfo> firstVideoTrack(const std::string& path);

// The pictures at the times (seconds, ascending), one per time, none where it couldn't be made. All are
// asked for at once, so the decoder runs forward from one to the next instead of seeking for each.
// Blocks until every answer is in (or the rest are cancelled once background analyses stop); any thread
// but the main one.
std::vector<std::optional<QImage>> grabFrames(const std::string& path, const av::TrackInfo& track,
                                              const std::vector<double>& times, const av::FrameGrabberSettings& settings);

// Set once the program is quitting: frame and sound reads of background analyses end early (giving what
// they have, which their callers then treat as a failure or a shorter read), so quitting never waits
// for a whole analysis. Any thread.
void stopBackgroundAnalyses();
bool backgroundAnalysesStopped();
// Stops background analyses when the application quits (once; needs a QCoreApplication). Main thread.
void stopBackgroundAnalysesAtQuit();

// Lowers the calling thread's scheduling priority (a nice value of 10), once per thread: background
// analysis yields to playback and the interface.
void lowerThreadPriority();

}  // namespace lumivane
