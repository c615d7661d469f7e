#pragma once

// Playback's tuning numbers, all in one place: the sound output, the timeline sound stream, the
// player and the playback engine read them from here. Seconds unless a name says otherwise.
namespace lumivane::tuning {

// --- Sound output -------------------------------------------------------------------------------
// Rate of the silent output, and the rate asked of a PortAudio device that has no preferred rate.
inline constexpr double outputRate = 48000;
// The silent output renders every outputPeriod and hands each sample over silentLatency before it
// counts as heard, like a device with a short buffer.
inline constexpr double silentPeriod = 0.010;
inline constexpr double silentLatency = 0.020;
// Output latencies above this are taken as this.
inline constexpr double latencyCap = 1.0;
// A lane takes more sound while less than this lies queued ahead of what is heard.
inline constexpr double laneQueueLimit = 2.0;
// The render clock follows the device's own sample clock; a device that drifts from the host clock
// pulls the host-to-render mapping along by this fraction of the difference per callback, and a
// difference beyond renderClockSnap (an overrun, a stalled device) is taken over at once.
inline constexpr double renderClockFollow = 0.05;
inline constexpr double renderClockSnap = 0.020;

// --- Timeline sound stream ----------------------------------------------------------------------
inline constexpr double pumpInterval = 0.010;      // the pump runs this often
inline constexpr double soundLead = 0.2;           // sound queued past what is heard
inline constexpr double restartDelay = 0.1;        // a restarted lane resumes this far ahead
inline constexpr double continuationMargin = 0.03; // queued sound past this continues after an edit
inline constexpr double readMargin = 0.25;         // extra sound read on either side of a feed
inline constexpr double readStartGrid = 0.1;       // a reading starts on a tenth of a second
inline constexpr int stretchesKept = 8;
inline constexpr double fallbackRate = 48000;      // lane rate when nothing else is known

// --- Playback engine ----------------------------------------------------------------------------
inline constexpr double startMargin = 0.06;        // picture and sound start at now + latency + this
inline constexpr double syncMargin = 0.03;         // moving the picture to the sound happens this far ahead
inline constexpr double driftCheckInterval = 0.5;
inline constexpr double driftLimit = 0.04;
inline constexpr double fastSeekTolerance = 0.75;
inline constexpr double loopSwapWindow = 0.25;     // a loop swap is scheduled this close to the loop end
inline constexpr double handoffMinRemaining = 0.7; // closer to the end an edit replaces the item at once
inline constexpr double handoffPrepStart = 0.03;   // first guess of the spare's preparation time
inline constexpr double handoffPrepCap = 0.5;
inline constexpr double handoffLeadFactor = 1.5;   // lead = max(prep × factor + extra, minimum)
inline constexpr double handoffLeadExtra = 0.02;
inline constexpr double handoffLeadMin = 0.035;
inline constexpr double handoffSeekExtra = 0.03;   // the spare's first seek goes this much further
inline constexpr double handoffMinAhead = 0.01;    // a spare start must lie at least this far ahead
inline constexpr double handoffPollInterval = 0.002;
inline constexpr int handoffPolls = 750;
inline constexpr int handoffAttempts = 3;
inline constexpr double retireHold = 0.4;          // the old player keeps giving frames this long
inline constexpr double staleFrames = 3;           // a playing frame further off than this many frames is stale
inline constexpr double scrubNudge = 0.0001;

// --- Player -------------------------------------------------------------------------------------
// Composed frames kept ready ahead of the play position.
inline constexpr int frameRingSize = 8;

}  // namespace lumivane::tuning
