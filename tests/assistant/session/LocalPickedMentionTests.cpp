#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <optional>
#include <set>

#include "assistant/LocalAdd.h"
#include "assistant/LocalPointed.h"
#include "assistant/LocalPointedClips.h"
#include "assistant/local/LocalRequest.h"
#include "support/StubModel.h"
#include "support/TimelineSketch.h"

#include "LocalRunFixture.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::ListeningEditor;
using testsupport::LocalRunFixture;
using testsupport::q;
using testsupport::spinUntil;
using testsupport::StubModel;
using testsupport::TimelineSketch;

// Three library items named "Intro" and a "Beach", each with one clip on V1 in that order (2 s each);
// V2 is empty; a marker "Jump" at 8 s, where the edit ends. With `talking`, the files have sound the
// editor has open, each in a file of its own, and each is heard saying one word at 0.5 s.
struct Library {
    TimelineSketch s;
    Uuid media[4];
    Uuid clips[4];
    Uuid second;
    Uuid jump;

    explicit Library(ListeningEditor* talking = nullptr) {
        const char* const names[] = {"Intro", "Intro", "Intro", "Beach"};
        for (std::size_t k = 0; k < 4; ++k) {
            const double length = 3 + static_cast<double>(k);
            if (talking) {
                media[k] = talking->talkingMedia(s, "sound" + std::to_string(k), length);
                s.project.assets.editWhere([&](const MediaAsset& m) { return m.id == media[k]; },
                                           [&](MediaAsset& m) { m.name = names[k]; });
                talking->hears(s, media[k], {{0.5, 0.8}});
            } else {
                media[k] = s.video(names[k], length);
            }
            clips[k] = s.clip(media[k], s.v(1), 2 * static_cast<double>(k), 2).id;
        }
        second = s.v(2);
        jump = s.marker(8, "Jump");
    }
};

enum class Change { deletePicked, deleteAnother, addColliding };

// The library as it is when the request is sent. A deleted media item takes its clip with it. The added
// item is a file named "Intro·2" with a clip at the very start, on V2: it takes the label a picked
// "Intro·2" was written with, for media and for clips alike.
Project changed(const Library& l, Change change, bool clipPick, std::size_t picked) {
    Project p = l.s.project;
    const auto removeItem = [&](std::size_t k) {
        if (!clipPick) p.assets.removeIf([&](const MediaAsset& a) { return a.id == l.media[k]; });
        p.clips.removeIf([&](const Clip& c) { return c.id == l.clips[k]; });
    };
    switch (change) {
        case Change::deletePicked: removeItem(picked); break;
        case Change::deleteAnother: removeItem(0); break;
        case Change::addColliding: {
            TimelineSketch added;
            const Uuid id = added.video("Intro\u00b72", 6);
            p.assets.push_back(*asset(added.project, id));
            p.clips.push_back(added.clip(id, l.second, 0, 1));
            break;
        }
    }
    return p;
}

// The ids of `before`'s clips that `after` lacks.
std::set<Uuid> removedClips(const Project& before, const Project& after) {
    std::set<Uuid> gone;
    for (const Clip& c : before.clips)
        if (!clip(after, c.id)) gone.insert(c.id);
    return gone;
}

// The media of the clips `after` has and `before` lacks.
std::set<Uuid> addedMedia(const Project& before, const Project& after) {
    std::set<Uuid> media;
    for (const Clip& c : after.clips)
        if (!clip(before, c.id) && c.assetID) media.insert(*c.assetID);
    return media;
}

Project resultOf(const Project& project, const LocalPointed::Outcome& outcome) {
    return outcome.plan ? applied(*outcome.plan) : project;
}

// Each Local reader of a request's mentions, with a mention picked from the list before the library
// changed: it acts on the item the mention was picked for, and on nothing once that item is gone, never
// on another item that reads as the mention's text now.
TEST(LocalPickedMentionTest, APickedMentionActsOnItsOwnItemWhateverTheLibraryDidBeforeSending) {
    enum class Reader { pointedClips, pointedRemove, pointedMove, add, addPlace, sentAdd, sentRemove, sentPauses, sentModel };
    struct Case {
        const char* what;
        Reader reader;
        std::size_t picked;  // which "Intro" was picked (0 the first)
        Change change;
    };
    const Case cases[] = {
        {"the clips pointed at, the picked clip deleted", Reader::pointedClips, 1, Change::deletePicked},
        {"the clips pointed at, another deleted", Reader::pointedClips, 2, Change::deleteAnother},
        {"the clips pointed at, a colliding name added", Reader::pointedClips, 1, Change::addColliding},
        {"taking out a clip, the picked clip deleted", Reader::pointedRemove, 2, Change::deletePicked},
        {"taking out a clip, another deleted", Reader::pointedRemove, 1, Change::deleteAnother},
        {"taking out a clip, a colliding name added", Reader::pointedRemove, 1, Change::addColliding},
        {"moving a file's shot, the picked file deleted", Reader::pointedMove, 1, Change::deletePicked},
        {"moving a file's shot, another deleted", Reader::pointedMove, 2, Change::deleteAnother},
        {"moving a file's shot, a colliding name added", Reader::pointedMove, 1, Change::addColliding},
        {"adding a file, the picked file deleted", Reader::add, 0, Change::deletePicked},
        {"adding a file, another deleted", Reader::add, 2, Change::deleteAnother},
        {"adding a file, a colliding name added", Reader::add, 1, Change::addColliding},
        {"adding after a file, the picked file deleted", Reader::addPlace, 1, Change::deletePicked},
        {"adding after a file, another deleted", Reader::addPlace, 1, Change::deleteAnother},
        {"adding after a file, a colliding name added", Reader::addPlace, 1, Change::addColliding},
        {"sent to add a file, the picked file deleted", Reader::sentAdd, 2, Change::deletePicked},
        {"sent to add a file, another deleted", Reader::sentAdd, 2, Change::deleteAnother},
        {"sent to add a file, a colliding name added", Reader::sentAdd, 1, Change::addColliding},
        {"sent to take out a clip, the picked clip deleted", Reader::sentRemove, 1, Change::deletePicked},
        {"sent to take out a clip, another deleted", Reader::sentRemove, 2, Change::deleteAnother},
        {"sent to take out a clip, a colliding name added", Reader::sentRemove, 1, Change::addColliding},
        {"sent to cut a clip's pauses, the picked clip deleted", Reader::sentPauses, 2, Change::deletePicked},
        {"sent to cut a clip's pauses, another deleted", Reader::sentPauses, 2, Change::deleteAnother},
        {"sent to cut a clip's pauses, a colliding name added", Reader::sentPauses, 1, Change::addColliding},
        {"sent to the model to use only a file, the picked file deleted", Reader::sentModel, 1, Change::deletePicked},
        {"sent to the model to use only a file, another deleted", Reader::sentModel, 2, Change::deleteAnother},
        {"sent to the model to use only a file, a colliding name added", Reader::sentModel, 1, Change::addColliding},
    };
    // The model on this computer asks to use only the files named.
    const StubModel model(R"({"seconds": 0, "pace": "unchanged", "look": "unchanged", "music": "unchanged", )"
                          R"("frame": "unchanged", "cannotDo": "", "mediaAction": "only"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool sent = c.reader == Reader::sentAdd || c.reader == Reader::sentRemove ||
                          c.reader == Reader::sentPauses || c.reader == Reader::sentModel;
        const std::unique_ptr<LocalRunFixture> f = sent ? std::make_unique<LocalRunFixture>() : nullptr;
        const Library l(c.reader == Reader::sentPauses ? &f->listening : nullptr);
        // The words around the mention, and whether it names a clip (else a library file). A request sent
        // to add starts with a marker mention, which becomes a time before the pick.
        struct Words {
            const char* before;
            const char* after;
            bool clip;
        };
        const Words words = c.reader == Reader::pointedClips    ? Words{"zoom in on ", "", true}
                            : c.reader == Reader::pointedRemove ? Words{"take out ", "", true}
                            : c.reader == Reader::sentRemove    ? Words{"take out ", "", true}
                            : c.reader == Reader::sentPauses    ? Words{"cut the dead air from ", "", true}
                            : c.reader == Reader::pointedMove   ? Words{"move ", " to the end", false}
                            : c.reader == Reader::addPlace      ? Words{"add @Beach after ", "", false}
                            : c.reader == Reader::sentAdd       ? Words{"after @Jump add a clip of ", "", false}
                            : c.reader == Reader::sentModel     ? Words{"use only ", "", false}
                                                                : Words{"add ", "", false};
        const bool clipPick = words.clip;
        // Picked as the list offered it then.
        const QString label = clipPick ? QStringLiteral("@clip:") + MagicMention::clipLabels(l.s.project)[c.picked].name
                                       : u'@' + MagicMention::mediaLabels(l.s.project.assets)[c.picked];
        const QString before = q(words.before);
        const QString request = before + label + q(words.after);
        const Uuid meant = clipPick ? l.clips[c.picked] : l.media[c.picked];
        MagicPointers pointers;
        const MagicMention mention = clipPick ? MagicMention::clip(meant) : MagicMention::media(meant);
        pointers.picked = {{{before.size(), label.size()}, label, mention}};
        const Project now = changed(l, c.change, clipPick, c.picked);
        const std::set<Uuid> expected =
            c.change == Change::deletePicked ? std::set<Uuid>{} : std::set<Uuid>{meant};

        std::set<Uuid> acted;
        switch (c.reader) {
            case Reader::pointedClips:
                for (const Uuid& id : LocalPointed::pointedClips(request, pointers, now))
                    if (clip(now, id)) acted.insert(id);
                break;
            case Reader::pointedRemove:
            case Reader::pointedMove: {
                const std::optional<LocalPointed::Outcome> outcome = LocalPointed::run(request, {}, pointers, now);
                const Project result = outcome ? resultOf(now, *outcome) : now;
                if (c.reader == Reader::pointedRemove) {
                    acted = removedClips(now, result);
                } else if (outcome && outcome->plan) {
                    // The shot that went last on V1.
                    const Clip* last = nullptr;
                    for (const Clip& k : result.clips)
                        if (k.trackID == l.s.project.videoTracks[0].id && (!last || k.start > last->start)) last = &k;
                    if (last && last->assetID) acted.insert(*last->assetID);
                }
                break;
            }
            case Reader::add: acted = addedMedia(now, resultOf(now, runLocalAdd(request, request, pointers, now))); break;
            case Reader::addPlace: {
                const Project result = resultOf(now, runLocalAdd(request, request, pointers, now));
                // The "Intro" whose clip the new one follows.
                for (const Clip& added : result.clips) {
                    if (clip(now, added.id) || added.kind == ClipKind::audio) continue;
                    for (const Clip& k : now.clips)
                        if (k.assetID && *k.assetID != l.media[3] && k.end() == added.start) acted.insert(*k.assetID);
                }
                break;
            }
            case Reader::sentAdd:
            case Reader::sentRemove:
            case Reader::sentPauses:
            case Reader::sentModel: {
                f->playAtOnce();
                f->session.preferences.set("localModelURL", model.endpoint().address.toString().toStdString());
                f->editor.setProject(now);
                // Sent as the box hands it over: the picks where they stand in the request.
                f->requests->start(request, f->editor, pointers.picked);
                EXPECT_TRUE(spinUntil([&] { return f->requests->running() == 0; }));
                const Project& result = f->editor.project();
                if (c.reader == Reader::sentAdd) acted = addedMedia(now, result);
                if (c.reader == Reader::sentRemove) acted = removedClips(now, result);
                if (c.reader == Reader::sentModel)
                    for (const LocalRunFixture::MagicRun& run : f->magicRuns)
                        acted.insert(run.recipe.keepOnly.begin(), run.recipe.keepOnly.end());
                if (c.reader == Reader::sentPauses)
                    // The clips cut shorter (the others only close up).
                    for (const Clip& k : now.clips)
                        if (const Clip* then = clip(result, k.id); !then || then->duration < k.duration - 0.01)
                            acted.insert(k.id);
                if (c.change == Change::deletePicked) {
                    // Said plainly, and nothing else is done.
                    const QString where = clipPick ? QStringLiteral(" isn't in the edit") : QStringLiteral(" isn't in the library");
                    EXPECT_EQ(f->note() ? f->note()->text : QString(),
                              label + where + QStringLiteral(" any more, so nothing was changed."));
                    EXPECT_EQ(result, now);
                }
                break;
            }
        }
        EXPECT_EQ(acted, expected) << request.toStdString();
    }
}

}  // namespace
}  // namespace lumivane
