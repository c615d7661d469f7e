#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/Project.h"

namespace lumivane::testing {

// Timelines written as short text, for tables of edits: "V1: 0-2 4-6a; A1: 4-6a".
// V1, V2, A1 and A2 are the project's tracks (V3, A3 and on are added when named). A clip is start-end,
// a video clip on a V track and an audio clip on an A track, with source start 0 and speed 1; a letter
// after it links the clips that carry the same letter.
//
// layout() writes a project back in the same form: tracks in order, clips by start, empty tracks left
// out, times to four decimals, link letters given afresh in order of first appearance (so a clip whose
// link no other clip shares still shows a letter of its own).

inline const Track& sketchTrack(Project& p, const std::string& name) {
    bool video = name.at(0) == 'V';
    auto& list = video ? p.videoTracks : p.audioTracks;
    std::size_t index = static_cast<std::size_t>(std::stoi(name.substr(1)) - 1);
    while (list.size() <= index) list.push_back(Track::make(video ? TrackKind::video : TrackKind::audio));
    return list[index];
}

inline Uuid trackNamed(const Project& p, const std::string& name) {
    const auto& list = name.at(0) == 'V' ? p.videoTracks : p.audioTracks;
    return list[static_cast<std::size_t>(std::stoi(name.substr(1)) - 1)].id;
}

inline Project sketch(const std::string& layout, double fps = 30) {
    Project p;
    p.fps = fps;
    std::map<char, Uuid> links;
    std::vector<Clip> clips;
    std::stringstream tracks(layout);
    std::string part;
    while (std::getline(tracks, part, ';')) {
        std::stringstream words(part);
        std::string name;
        words >> name;
        if (name.empty()) continue;
        name.pop_back();  // the colon
        const Track& track = sketchTrack(p, name);
        std::string token;
        while (words >> token) {
            Clip c;
            c.id = Uuid::random();
            c.trackID = track.id;
            c.kind = track.kind == TrackKind::video ? ClipKind::video : ClipKind::audio;
            std::size_t used = 0;
            c.start = std::stod(token, &used);
            std::size_t more = 0;
            double end = std::stod(token.substr(used + 1), &more);
            c.duration = end - c.start;
            std::string rest = token.substr(used + 1 + more);
            if (!rest.empty()) {
                auto [link, added] = links.try_emplace(rest.at(0));
                if (added) link->second = Uuid::random();
                c.linkID = link->second;
            }
            clips.push_back(c);
        }
    }
    p.clips.assign(std::move(clips));
    return p;
}

inline std::string sketchTime(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", t + 0.0);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

inline std::string layout(const Project& p) {
    std::map<Uuid, char> letters;
    std::string out;
    auto writeTrack = [&](const Track& track, const std::string& name) {
        std::vector<const Clip*> clips;
        for (const Clip& c : p.clips)
            if (c.trackID == track.id) clips.push_back(&c);
        if (clips.empty()) return;
        std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
        if (!out.empty()) out += "; ";
        out += name + ":";
        for (const Clip* c : clips) {
            out += " " + sketchTime(c->start) + "-" + sketchTime(c->start + c->duration);
            if (c->linkID) {
                auto [letter, added] = letters.try_emplace(*c->linkID, static_cast<char>('a' + letters.size()));
                out += letter->second;
            }
        }
    };
    for (std::size_t i = 0; i < p.videoTracks.size(); ++i) writeTrack(p.videoTracks[i], "V" + std::to_string(i + 1));
    for (std::size_t i = 0; i < p.audioTracks.size(); ++i) writeTrack(p.audioTracks[i], "A" + std::to_string(i + 1));
    return out;
}

// Gives clip i of the list a media file of that length; returns the asset's id.
inline Uuid attachMedia(Project& p, std::size_t i, double length) {
    MediaAsset media;
    media.id = Uuid::random();
    media.endSecond = length;
    p.assets.push_back(media);
    p.clips.edit(i).assetID = media.id;
    return media.id;
}

// The id of the clip on the named track that starts at `start`.
inline Uuid clipAt(const Project& p, const std::string& track, double start) {
    Uuid trackID = trackNamed(p, track);
    for (const Clip& c : p.clips)
        if (c.trackID == trackID && std::abs(c.start - start) < 1e-9) return c.id;
    throw std::invalid_argument("no clip on " + track + " at " + sketchTime(start));
}

}  // namespace lumivane::testing
