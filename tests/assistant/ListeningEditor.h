#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CaptionBlocks.h"
#include "analysis/FakeRecognizer.h"
#include "analysis/MediaAnalysis.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"
#include "platform/dispatch/MainTask.h"
#include "support/EventLoop.h"
#include "support/MediaFixtures.h"
#include "support/ScratchEditor.h"
#include "support/TimelineSketch.h"

namespace lumivane::testsupport {

// An editor with talking media open and a transcript store of the test's own: its recogniser hears what
// the test scripts (and can be held), and the time limits of its waiters never pass by themselves: the
// test lets them pass. The editor's caption blocks are read from that store.
//
//     ListeningEditor l;
//     TimelineSketch s;
//     const Uuid talk = l.talkingMedia(s, "talk", 10);
//     l.hears(s, talk, {{1, 1.3}});       // cached: waits for it end at once
//     l.editor.setProject(s.project);
struct ListeningEditor {
    ScratchEditor scratch;
    EditorModel& editor = scratch.editor;
    TempFolder media;
    TempFolder cache;
    std::shared_ptr<FakeRecognizer> recognizer = std::make_shared<FakeRecognizer>();
    // The waiters' time limits in the order they were set, with what passing each one does.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> limits;
    Transcripts store{setup()};
    MainTaskScope tasks;

    ListeningEditor() { readCaptionsFromStore(); }
    // The same around an editor of the test's own (its dialogs, its arguments).
    explicit ListeningEditor(EditorModel& outside) : editor(outside) { readCaptionsFromStore(); }
    void readCaptionsFromStore() {
        editor.captionBlockMaker = [this](const Project& p, MediaStore& m) {
            return captionBlocksUsing(p, [&](const MediaAsset& a) { return MediaAnalysis::transcript(m, a, store); });
        };
    }
    // Held transcriptions are let go and finish before the store goes.
    ~ListeningEditor() {
        recognizer->open();
        spinUntil([&] { return !store.working() && store.queue().empty(); });
    }

    // A video of the library whose sound (a second of tone, its own file) the editor has open; the id.
    Uuid talkingMedia(TimelineSketch& s, const std::string& name, double duration) {
        const Uuid id = s.video(name, duration, true);
        const std::string path = makeMediaFile(media, name + ".wav", sineInput(8000, 1.0)).string();
        s.project.assets.editWhere([&](const MediaAsset& m) { return m.id == id; }, [&](MediaAsset& m) { m.path = path; });
        std::optional<OpenedMedia> opened = openMedia(path);
        EXPECT_TRUE(opened) << path;
        if (opened) editor.media().runtimes[id] = opened->runtime;
        return id;
    }
    // The medium's transcript is cached: one word in each (start, end) span.
    void hears(const TimelineSketch& s, const Uuid& media, const std::vector<std::pair<double, double>>& spans) {
        Transcript t;
        t.language = "en-US";
        for (const auto& [from, to] : spans) t.words.push_back({from, to, "word"});
        store.save(t, asset(s.project, media)->path);
    }
    // `count` words, each alone between pauses, so each makes one caption block: at 0.5, 1.5, 2.5 …
    static std::vector<std::pair<double, double>> phrases(int count) {
        std::vector<std::pair<double, double>> spans;
        for (int k = 0; k < count; ++k) spans.emplace_back(k + 0.5, k + 0.8);
        return spans;
    }

    // Lets the next time limit pass; false when none is set.
    bool passLimit(std::size_t index) {
        if (index >= limits.size()) return false;
        limits[index].second();
        return true;
    }

    // Starts the task; the result once it has ended (the event loop runs meanwhile).
    template <class T>
    std::shared_ptr<std::optional<T>> start(MainTask<T> task) {
        auto result = std::make_shared<std::optional<T>>();
        tasks.start(std::move(task), [result](T value) { *result = std::move(value); });
        return result;
    }
    std::shared_ptr<bool> start(MainTask<void> task) {
        auto done = std::make_shared<bool>(false);
        tasks.start(std::move(task), [done] { *done = true; });
        return done;
    }
    template <class T>
    T finished(MainTask<T> task) {
        auto result = start(std::move(task));
        EXPECT_TRUE(spinUntil([&] { return result->has_value(); }));
        return result->has_value() ? std::move(**result) : T{};
    }
    void finished(MainTask<void> task) {
        auto done = start(std::move(task));
        EXPECT_TRUE(spinUntil([&] { return *done; }));
    }

private:
    Transcripts::Setup setup() {
        Transcripts::Setup s;
        s.recognizer = recognizer;
        s.cacheFolder = [this] { return cache.path(); };
        s.schedule = [this](std::chrono::milliseconds limit, std::function<void()> work) {
            limits.emplace_back(limit, std::move(work));
        };
        return s;
    }
};

// Two talking videos whose sound files the editor has open, nothing heard of them yet: Talk, its picture
// on V1 linked to its sound on A1 from 0 to 4 s, and Other, which no clip uses yet.
struct TwoTalks {
    ListeningEditor l;
    TimelineSketch s;
    Uuid talk = l.talkingMedia(s, "talk", 20);
    Uuid other = l.talkingMedia(s, "other", 20);
    Uuid talkPicture = s.linked(talk, 0, 4);

    const std::string& path(const Uuid& media) const { return asset(s.project, media)->path; }
};

}  // namespace lumivane::testsupport
