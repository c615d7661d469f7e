/*
 * Runs Updates from start to hand-over with a canned network, a driver that records alerts and
 * answers them with a button code, and a DesktopOpener handler that collects addresses in place of
 * opening them. A test sets its answers and preferences, calls make() and start(), and lets a
 * check run by hand or because it is due. It then spins the event loop until the driver, the
 * network or the handler shows the result. Time is a field of the fixture that stands still until
 * a test moves it. Network, driver and preferences are passed to Updates as pointers, so they have
 * to outlive it.
 */
#include <QCryptographicHash>
#include <QTimeZone>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/prefs/Preferences.h"
#include "platform/updates/UpdateFeed.h"
#include "settings/Updates.h"
#include "support/CannedNetwork.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

using testsupport::CannedAnswer;
using testsupport::CannedNetwork;
using testsupport::TempFolder;
namespace fs = std::filesystem;

const QString feedURL = "https://updates.example/feed.xml";
// This address is both the enclosure's url in the feed and the key of the canned answer, so the
// two uses have to stay equal.
const QString fileURL = "https://updates.example/lumivane_2.1_amd64.deb";
const QByteArray payload = "the new version's package, byte for byte";

// The digest is lower-case hexadecimal, 64 characters for SHA-256, in the form the feed's sha256
// attribute carries.
QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

// A feed with an older item, the newer one (57, "2.1") and its four lines of changes, two of them empty.
QByteArray feed(const QByteArray& digest = sha256(payload), qint64 length = payload.size(), bool enclosure = true) {
    // The lines of changes carry a bullet, a dash, indentation and a trailing asterisk on purpose:
    // the alert is expected to show just "Faster export" and "Captions keep their style". The
    // blank line is part of the raw string, so reformatting it changes the test data.
    QByteArray xml = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>Old</title><sparkle:version>49</sparkle:version><shortVersionString>1.9</shortVersionString></item>
<item><title>New</title><sparkle:version>57</sparkle:version><sparkle:shortVersionString>2.1</sparkle:shortVersionString>
<changes>• Faster export
   
 - Captions keep their style *
</changes><link>https://updates.example/2.1</link>)";
    // Length and digest are written as given, so a caller can announce values that don't fit the
    // file. Without an enclosure the item offers only its link.
    if (enclosure)
        xml += "<enclosure url=\"" + fileURL.toUtf8() + "\" length=\"" + QByteArray::number(length) + "\" sha256=\"" +
               digest + "\"/>";
    xml += "</item></channel></rss>";
    return xml;
}

// The screens, answered by the test: each alert is recorded and gets `answer`; its check box is left as
// it came unless `tickTo` says otherwise.
struct RecordingDriver : UpdateDriver {
    std::vector<UpdateAlert> alerts;
    // Codes follow the order of the alert's buttons: 1000 is Install Update, 1001 Remind Me Later
    // and 1002 Skip This Version. The default therefore downloads nothing.
    int answer = 1001;
    std::optional<bool> tickTo;
    int checking = 0;
    int downloading = 0;
    // Goes back to false on dismissal, while the two counters above only grow, so a test can still
    // tell that a window was shown after it closed.
    bool progressShown = false;
    void showChecking(std::function<void()>) override { ++checking, progressShown = true; }
    void showDownloading(std::function<void()>) override { ++downloading, progressShown = true; }
    void showDownloadProgress(std::int64_t, std::int64_t) override {}
    void dismissProgress() override { progressShown = false; }
    // Answers at once, with no event loop of its own. The alert is copied first, so a test can
    // inspect it after the check has ended.
    UpdateAnswer runAlert(const UpdateAlert& alert) override {
        alerts.push_back(alert);
        // An alert without a check box reports false. With one, tickTo wins over the state it came
        // with: a ticked box and tickTo false give false.
        return {answer, alert.checkBox ? tickTo.value_or(alert.checkBox->ticked) : false};
    }
};

struct UpdatesFixture {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    CannedNetwork network;
    RecordingDriver driver;
    std::vector<std::string> logged;
    std::vector<QUrl> handedOff;
    DesktopOpener::Handler previous;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    // Declared last so that it is destroyed first, while the preferences, network, driver and log
    // it uses still exist.
    std::unique_ptr<Updates> updates;

    UpdatesFixture() {
        // The handler is process-wide and captures this fixture, so the earlier one is kept to be
        // put back. Returning true reports the address as opened.
        previous = DesktopOpener::replace([this](const QUrl& url) {
            handedOff.push_back(url);
            return true;
        });
    }
    // Without this the global handler would go on pointing at a destroyed fixture.
    ~UpdatesFixture() { DesktopOpener::replace(previous); }

    // Build 50 lies between the feed's two items, 49 and 57, so by default exactly one of them is
    // newer. The updater is made but not started, which leaves the test room to prepare more. A
    // second call replaces the first updater and ends references to it.
    Updates& make(QString buildFeed = feedURL, QString build = "50", QStringList arguments = {"lumivane"},
                  bool allowsAutomaticUpdates = true) {
        Updates::Options options;
        options.preferences = &preferences;
        options.network = &network;
        options.driver = &driver;
        options.buildFeed = std::move(buildFeed);
        options.build = std::move(build);
        options.shortVersion = "2.0";
        options.arguments = std::move(arguments);
        options.downloadFolder = folder / "Updates";
        // The clock is read at each call, so a test moves time by assigning to the field, even
        // after the updater was made.
        options.now = [this] { return clock; };
        options.log = [this](std::string_view line) { logged.emplace_back(line); };
        options.allowsAutomaticUpdates = allowsAutomaticUpdates;
        updates = std::make_unique<Updates>(options);
        return *updates;
    }
    // Checks by hand and waits for the check and what follows from the answer to finish.
    void checkByHand() {
        // Counted before the check starts, so an alert left from an earlier check cannot satisfy
        // the wait.
        const std::size_t before = driver.alerts.size();
        updates->checkForUpdates();
        // A failed assertion here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(testsupport::spinUntil([&] { return driver.alerts.size() > before; }, 60000));
        // The alert's answer may start a download, so the check is over only once another one is
        // possible.
        ASSERT_TRUE(testsupport::spinUntil([&] { return updates->canCheck(); }, 60000));
    }
    std::vector<std::string> downloaded() const {
        std::vector<std::string> names;
        // No folder counts as no files. Iterating over a missing folder would throw.
        if (!fs::exists(folder / "Updates")) return names;
        // Directory order is unspecified, so a test that expects several names would have to sort
        // them first.
        for (const auto& entry : fs::directory_iterator(folder / "Updates")) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST(UpdatesStart, RefusalsLeaveNoUpdaterAndNoNetwork) {
    struct Case {
        const char* name;
        QString buildFeed;
        // A stored address takes precedence over the build's, and has to be https as well.
        std::optional<std::string> storedFeed;
        QString build;
        QStringList arguments;
        bool started;
        std::string log;  // "" for none
    };
    // A missing feed and an argument with two dashes are refused silently, while the other
    // refusals log their reason. "--selftest" stops the updater even after a project path, but
    // "-v" does not.
    const Case cases[] = {
        {"no feed", "", std::nullopt, "50", {"lumivane"}, false, ""},
        {"a -- argument", feedURL, std::nullopt, "50", {"lumivane", "project.lumi", "--selftest"}, false, ""},
        {"a single dash and a path", feedURL, std::nullopt, "50", {"lumivane", "-v", "/tmp/a.lumi"}, true, ""},
        {"http feed", "http://updates.example/feed.xml", std::nullopt, "50", {"lumivane"}, false,
         "Updater didn't start: the update feed http://updates.example/feed.xml is not an https address"},
        {"stored http feed over the build's", feedURL, "http://elsewhere.example/f.xml", "50", {"lumivane"}, false,
         "Updater didn't start: the update feed http://elsewhere.example/f.xml is not an https address"},
        {"no build number", feedURL, std::nullopt, "", {"lumivane"}, false,
         "Updater didn't start: this build has no build number to compare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatesFixture f;
        if (c.storedFeed) f.preferences.set("updateFeedURL", *c.storedFeed);
        f.preferences.set("updateAutomaticChecks", true);  // a started updater would check at once
        Updates& updates = f.make(c.buildFeed, c.build, c.arguments);
        updates.start();
        EXPECT_EQ(updates.hasUpdater(), c.started);
        // No event loop has run yet, so the one request shows that a due check is sent from within
        // start().
        if (c.started) EXPECT_EQ(f.network.requests.size(), 1u) << "never checked: the automatic check is due";
        else EXPECT_FALSE(updates.canCheck());
        if (c.log.empty()) EXPECT_TRUE(f.logged.empty());
        else EXPECT_EQ(f.logged, std::vector<std::string>{c.log});
        if (!c.started) {
            updates.checkForUpdates();
            // The condition never holds, so this is a plain pause that gives a late request or
            // alert time to appear before the checks for none.
            testsupport::spinUntil([] { return false; }, 50);
            EXPECT_TRUE(f.network.requests.empty());
            EXPECT_TRUE(f.driver.alerts.empty());
        }
    }
}

TEST(UpdatesFeedTest, ReadsItemsAndDropsWhatCannotBeChecked) {
    auto items = UpdateFeed::parse(feed());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    // The second argument is the running build. 57 is above 50 and is found; against 57 itself
    // nothing is, because an equal version is not newer.
    const auto newest = UpdateFeed::newest(*items, "50");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, "57");
    EXPECT_EQ(newest->shortVersion, "2.1");
    ASSERT_TRUE(newest->enclosure);
    EXPECT_EQ(newest->enclosure->length, payload.size());
    EXPECT_FALSE(UpdateFeed::newest(*items, "57"));
    // XML that breaks off fails as a whole, and the items read so far are not returned.
    EXPECT_FALSE(UpdateFeed::parse("<rss><channel><item>").ok());
    // An enclosure that could not be checked leaves the item information only.
    for (const QByteArray& bad : {feed("abc"), feed(sha256(payload), 0)}) {
        // "abc" is no SHA-256 digest and 0 is no usable length. In both cases the feed still
        // parses and the item is still offered, only without a file to install.
        auto parsed = UpdateFeed::parse(bad);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(UpdateFeed::newest(*parsed, "50")->informationOnly());
    }
    // Parts are compared as numbers, so 10 is above 9 although it sorts before it as text. When
    // one version runs out of parts, as 1.2 does against 1.2.1, the shorter is lower.
    EXPECT_GT(UpdateFeed::compareVersions("10", "9"), 0);
    EXPECT_GT(UpdateFeed::compareVersions("1.10", "1.9"), 0);
    EXPECT_LT(UpdateFeed::compareVersions("1.2", "1.2.1"), 0);
    EXPECT_EQ(UpdateFeed::compareVersions("57", "57"), 0);
    // Lines end at CRLF, LF, U+2028 and U+0085, and marks and spaces are stripped from both ends.
    // "\t- c -" becomes "c", while "* " and the line of spaces become empty and are dropped.
    EXPECT_EQ(UpdateFeed::changeLines(QString::fromUtf8("\u2022 a\r\nb\u2028\t- c -\u0085* \n  \n")),
              (std::vector<QString>{"a", "b", "c"}));
}

TEST(UpdatesCheck, ANewerVersionShowsItsAlertAndLaterDownloadsNothing) {
    UpdatesFixture f;
    f.network.answers[feedURL] = {200, feed(), {}};
    // The file could be fetched, so the single request expected below shows that it was not asked
    // for.
    f.network.answers[fileURL] = {200, payload, {}};
    Updates& updates = f.make();
    updates.start();
    EXPECT_TRUE(f.network.requests.empty()) << "automatic checks are off unless turned on";
    f.checkByHand();
    EXPECT_EQ(f.driver.checking, 1);
    EXPECT_FALSE(f.driver.progressShown);
    ASSERT_EQ(f.driver.alerts.size(), 1u);
    // A reference into the driver's vector, valid only until another alert is recorded.
    const UpdateAlert& alert = f.driver.alerts[0];
    EXPECT_EQ(alert.messageText, "A new version of Lumivane is available!");
    EXPECT_EQ(alert.informativeText,
              "Lumivane 2.1 is now available \u2014 you have 2.0. Would you like to download it now?");
    EXPECT_EQ(alert.notes, (std::vector<std::string>{"Faster export", "Captions keep their style"}));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Install Update", "Remind Me Later", "Skip This Version"}));
    EXPECT_EQ(f.network.requests, std::vector<QUrl>{QUrl(feedURL)}) << "Remind Me Later downloads nothing";
    EXPECT_TRUE(f.downloaded().empty());
    EXPECT_TRUE(updates.lastCheck().has_value());
    // The time comes from the fixture's clock, which does not move in this test, so the two match
    // exactly.
    EXPECT_EQ(*updates.lastCheck(), f.clock);
}

TEST(UpdatesCheck, InstallHandsOverOneVerifiedFileAndAReadyOneIsNotFetchedAgain) {
    UpdatesFixture f;
    f.network.answers[feedURL] = {200, feed(), {}};
    f.network.answers[fileURL] = {200, payload, {}};
    Updates& updates = f.make();
    updates.start();
    f.driver.answer = 1000;
    f.checkByHand();
    // checkByHand() waits for the alert and the end of the check but not for the handler, so the
    // hand-over gets its own wait before handedOff is read.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !f.handedOff.empty(); }, 60000));
    EXPECT_EQ(f.driver.downloading, 1);
    ASSERT_EQ(f.handedOff.size(), 1u);
    const fs::path file = f.handedOff[0].toLocalFile().toStdString();
    EXPECT_EQ(testsupport::contentsOf(file), payload.toStdString());
    EXPECT_EQ(f.downloaded(), std::vector<std::string>{file.filename().string()}) << "no part file left";

    // The verified file is there: the alert says so, and installing hands it over without a download.
    const std::size_t requests = f.network.requests.size();
    f.checkByHand();
    // The result of this wait is not tested here. If the second hand-over never comes, the count
    // at the end fails.
    testsupport::spinUntil([&] { return f.handedOff.size() > 1; }, 60000);
    EXPECT_EQ(f.driver.alerts.back().informativeText, "Lumivane 2.1 is ready to install \u2014 you have 2.0.");
    EXPECT_EQ(f.driver.alerts.back().buttons.front(), "Install Update");
    EXPECT_EQ(f.network.requests.size(), requests + 1) << "only the feed was read";
    EXPECT_EQ(f.handedOff.size(), 2u);
}

TEST(UpdatesCheck, ADownloadThatDoesNotMatchIsDeletedAndNeverHandedOver) {
    struct Case {
        const char* name;
        QByteArray digest;
        CannedAnswer file;
        std::string message;
    };
    // Begins with the right bytes, so only the surplus sets it apart from the announced file.
    const QByteArray longer = payload + "and a little more";
    // Each case spoils one thing and leaves the rest correct. The wrong hash comes with the
    // announced length, for example, so its message can come only from the digest.
    const Case cases[] = {
        {"wrong hash", sha256("something else"), {200, payload, {}},
         "The update didn't match its checksum, so it was deleted."},
        {"extra bytes", sha256(payload), {200, longer, {}}, "The update was larger than announced, so it was deleted."},
        {"redirect to http", sha256(payload), {302, {}, "http://mirror.example/lumivane.deb"},
         "Updates are only fetched over https, and this address isn't."},
        {"short", sha256(payload), {200, payload.left(10), {}}, "The update arrived incomplete, so it was deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatesFixture f;
        f.network.answers[feedURL] = {200, feed(c.digest), {}};
        f.network.answers[fileURL] = c.file;
        // The redirect's target would deliver the right bytes, so its refusal rests on the http
        // scheme alone.
        f.network.answers["http://mirror.example/lumivane.deb"] = {200, payload, {}};
        Updates& updates = f.make();
        updates.start();
        f.driver.answer = 1000;
        f.checkByHand();
        // Two alerts are expected, the offer and then the error, and the driver answers both with
        // 1000.
        ASSERT_TRUE(testsupport::spinUntil([&] { return f.driver.alerts.size() == 2 && updates.canCheck(); }, 60000));
        EXPECT_EQ(f.driver.alerts[1].messageText, "Update Error!");
        EXPECT_EQ(f.driver.alerts[1].informativeText, c.message);
        EXPECT_TRUE(f.handedOff.empty());
        EXPECT_TRUE(f.downloaded().empty());
        // The http address must not even be requested: the redirect is refused before it is
        // followed.
        for (const QUrl& url : f.network.requests) EXPECT_EQ(url.scheme(), "https");
    }
}

TEST(UpdatesCheck, AutomaticChecksRunWhenDueAndKeepQuietAboutASkippedVersion) {
    UpdatesFixture f;
    f.network.answers[feedURL] = {200, feed(), {}};
    f.preferences.set("updateAutomaticChecks", true);
    // Stored as ISO text, one hour before the fixture's noon, which is less than checkInterval.
    f.preferences.set("updateLastCheck", f.clock.addSecs(-3600).toString(Qt::ISODate).toStdString());
    Updates& updates = f.make();
    updates.start();
    EXPECT_TRUE(f.network.requests.empty()) << "checked an hour ago";

    // A whole interval on top of that hour makes the check due. Moving the field triggers nothing
    // by itself, so checkIfDue() is called by hand.
    f.clock = f.clock.addSecs(Updates::checkInterval);
    f.driver.answer = 1002;  // Skip This Version
    updates.checkIfDue();
    ASSERT_TRUE(testsupport::spinUntil([&] { return f.driver.alerts.size() == 1; }, 60000));
    EXPECT_EQ(f.driver.checking, 0) << "automatic checks show no progress";
    // The skipped version is remembered by its build number, 57, and not by the 2.1 that the alert
    // shows.
    EXPECT_EQ(f.preferences.stringValue("updateSkippedVersion"), "57");

    // The check just made counts as the last one, so it takes another whole interval before the
    // next is due.
    f.clock = f.clock.addSecs(Updates::checkInterval);
    updates.checkIfDue();
    // The second request shows that the feed was read again, so the silence comes from the skipped
    // version and not from a check that never ran.
    ASSERT_TRUE(testsupport::spinUntil([&] { return f.network.requests.size() == 2 && updates.canCheck(); }, 60000));
    testsupport::spinUntil([] { return false; }, 50);
    EXPECT_EQ(f.driver.alerts.size(), 1u) << "the skipped version stays quiet";

    f.driver.answer = 1001;
    f.checkByHand();
    EXPECT_EQ(f.driver.alerts.size(), 2u) << "a check by hand shows it again";
}

TEST(UpdatesCheck, UpToDateAndInformationOnlyAndErrors) {
    struct Case {
        const char* name;
        std::optional<CannedAnswer> answer;
        std::string message;
    };
    // The first feed offers 50, equal to the running build. The unreachable case has no canned
    // answer at all, and the last one breaks off in the middle of its XML.
    const Case cases[] = {
        {"up to date", CannedAnswer{200, "<rss><channel><item><version>50</version></item></channel></rss>", {}},
         "You\u2019re up to date!"},
        {"information only", CannedAnswer{200, feed({}, 0, false), {}}, "A new version of Lumivane is available!"},
        {"unreachable", std::nullopt, "Update Error!"},
        {"not a feed", CannedAnswer{200, "<rss><channel><item>", {}}, "Update Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatesFixture f;
        if (c.answer) f.network.answers[feedURL] = *c.answer;
        Updates& updates = f.make();
        updates.start();
        f.driver.answer = 1000;
        f.checkByHand();
        ASSERT_EQ(f.driver.alerts.size(), 1u);
        EXPECT_EQ(f.driver.alerts[0].messageText, c.message);
        if (std::string(c.name) == "information only") {
            // The first button of such an alert hands the item's link to the desktop. The request
            // count below confirms that nothing was downloaded.
            EXPECT_EQ(f.handedOff, std::vector<QUrl>{QUrl("https://updates.example/2.1")}) << "its button opens the page";
            EXPECT_EQ(f.network.requests.size(), 1u);
        }
    }
}

// The alert's check box: shown while the updater runs in a build that allows automatic downloads,
// ticked when they are on, and its state stored when the alert closes, whichever button closed it.
TEST(UpdatesAutomaticDownloads, TheAlertsCheckBoxShowsTheSettingAndStoresTheChoice) {
    struct Case {
        const char* name;
        bool allowed;
        // No value means that the key is absent before the alert, which is a different start from
        // a stored false.
        std::optional<bool> stored;  // "updateAutomaticDownloads" before
        int answer;
        std::optional<bool> tickTo;  // none: the box is left as it came
        bool boxShown;
        bool boxTicked;
        std::optional<bool> storedAfter;
    };
    // In the second case nothing is stored, so the box arrives unticked; the driver ticks it, and
    // true is stored although the answer was Remind Me Later. In the last two the box is missing,
    // so tickTo has no effect and the stored value stays as it was.
    const Case cases[] = {
        {"off, left alone, Remind Me Later", true, std::nullopt, 1001, std::nullopt, true, false, false},
        {"ticked, Remind Me Later", true, std::nullopt, 1001, true, true, false, true},
        {"on, unticked before Remind Me Later", true, true, 1001, false, true, true, false},
        {"on, left alone, Skip This Version", true, true, 1002, std::nullopt, true, true, true},
        {"ticked, Install Update", true, false, 1000, true, true, false, true},
        {"a build that doesn't allow them", false, true, 1001, false, false, false, true},
        {"a build that doesn't allow them, Install Update", false, std::nullopt, 1000, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatesFixture f;
        f.network.answers[feedURL] = {200, feed(), {}};
        f.network.answers[fileURL] = {200, payload, {}};
        if (c.stored) f.preferences.set("updateAutomaticDownloads", *c.stored);
        Updates& updates = f.make(feedURL, "50", {"lumivane"}, c.allowed);
        updates.start();
        f.driver.answer = c.answer;
        f.driver.tickTo = c.tickTo;
        f.checkByHand();
        // Installing goes on with a download after the alert, so the hand-over is awaited before
        // the results are read.
        if (c.answer == 1000) {
            ASSERT_TRUE(testsupport::spinUntil([&] { return !f.handedOff.empty(); }, 60000));
        }
        ASSERT_FALSE(f.driver.alerts.empty());
        const UpdateAlert& alert = f.driver.alerts[0];
        EXPECT_TRUE(alert.appIcon) << "the alert shows the application's icon";
        ASSERT_EQ(alert.checkBox.has_value(), c.boxShown);
        if (c.boxShown) {
            EXPECT_EQ(alert.checkBox->title, "Automatically download and install updates in the future");
            EXPECT_EQ(alert.checkBox->ticked, c.boxTicked);
        }
        EXPECT_EQ(f.preferences.boolValue("updateAutomaticDownloads"), c.storedAfter);
        // Both conditions have to hold. In the sixth case true stays stored, but the build does
        // not allow it, so the answer is false.
        EXPECT_EQ(updates.automaticDownloads(), c.allowed && c.storedAfter.value_or(false));
        EXPECT_EQ(f.preferences.stringValue("updateSkippedVersion").has_value(), c.answer == 1002);
    }

    // Without an updater there is nothing to store.
    UpdatesFixture f;
    // An empty feed address gives no updater, so the setter stores nothing and an alert built
    // directly has no check box, although this build allows automatic downloads.
    Updates& idle = f.make("");
    idle.start();
    idle.setAutomaticDownloads(true);
    EXPECT_FALSE(f.preferences.contains("updateAutomaticDownloads"));
    EXPECT_FALSE(idle.updateAlert(UpdateItem{"57", "2.1", {}, {}, std::nullopt}, false).checkBox);
}

// With automatic downloads on, a version an automatic check finds is downloaded and checked before the
// alert opens, without a progress window; the alert then offers it ready to install, and installing
// hands the file over without another download. A check by hand, or a download that fails, offers it
// as not downloaded.
TEST(UpdatesAutomaticDownloads, AVersionFoundByAnAutomaticCheckIsDownloadedFirstAndOfferedReady) {
    struct Case {
        const char* name;
        bool downloads;
        bool byHand;
        QByteArray digest;
        bool ready;
        std::vector<std::string> logged;
    };
    const std::string readyText = "Lumivane 2.1 is ready to install \u2014 you have 2.0.";
    const std::string offerText = "Lumivane 2.1 is now available \u2014 you have 2.0. Would you like to download it now?";
    // Only the first case is offered ready to install. The check by hand has the same setting and
    // the same file, yet it still asks before downloading.
    const Case cases[] = {
        {"automatic check, downloads on", true, false, sha256(payload), true, {}},
        {"automatic check, downloads off", false, false, sha256(payload), false, {}},
        {"check by hand, downloads on", true, true, sha256(payload), false, {}},
        {"automatic check, a file that doesn't match", true, false, sha256("something else"), false,
         {"Update download failed: The update didn't match its checksum, so it was deleted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdatesFixture f;
        f.network.answers[feedURL] = {200, feed(c.digest), {}};
        f.network.answers[fileURL] = {200, payload, {}};
        f.preferences.set("updateAutomaticChecks", true);
        f.preferences.set("updateAutomaticDownloads", c.downloads);
        // Two intervals ago, so the automatic check is due as soon as the updater starts.
        f.preferences.set("updateLastCheck", f.clock.addSecs(-2 * Updates::checkInterval).toString(Qt::ISODate).toStdString());
        Updates& updates = f.make();
        f.driver.answer = c.logged.empty() ? 1000 : 1001;  // Install Update; Remind Me Later after a failure
        if (c.byHand) {
            // Turned off before start(), which would otherwise run the due automatic check ahead
            // of the one by hand.
            f.preferences.set("updateAutomaticChecks", false);
            updates.start();
            f.checkByHand();
        } else {
            updates.start();  // the automatic check is due
            ASSERT_TRUE(testsupport::spinUntil([&] { return !f.driver.alerts.empty(); }, 60000));
        }
        const UpdateAlert& alert = f.driver.alerts[0];
        EXPECT_EQ(alert.informativeText, c.ready ? readyText : offerText);
        EXPECT_EQ(alert.buttons.front(), "Install Update");
        EXPECT_EQ(f.logged, c.logged);
        // An expected log line marks the failed download, so an empty list stands for the cases
        // that end in a hand-over.
        if (c.logged.empty()) {
            // Downloaded once: out of sight before the alert, or after the click with its progress window.
            ASSERT_TRUE(testsupport::spinUntil([&] { return !f.handedOff.empty(); }, 60000));
            // The order and the number of requests are the same in all three cases. What differs
            // is whether the file came before the alert, which the count of download windows
            // tells.
            EXPECT_EQ(f.network.requests, (std::vector<QUrl>{QUrl(feedURL), QUrl(fileURL)}));
            EXPECT_EQ(f.driver.downloading, c.ready ? 0 : 1);
            EXPECT_EQ(testsupport::contentsOf(f.handedOff[0].toLocalFile().toStdString()), payload.toStdString());
        } else {
            EXPECT_TRUE(f.downloaded().empty()) << "nothing of the failed download is left";
        }
        // Lets the check finish before the fixture, and with it the updater, is destroyed at the
        // end of the round.
        ASSERT_TRUE(testsupport::spinUntil([&] { return updates.canCheck(); }, 60000));
    }
}

TEST(UpdatesVersion, FallbacksAndTheBuildNumber) {
    UpdatesFixture f;
    // Filled in directly and never started: the version text is asked for with no driver, feed or
    // download folder set.
    Updates::Options options;
    options.preferences = &f.preferences;
    options.network = &f.network;
    options.shortVersion = "2.1";
    options.build = "57";
    EXPECT_EQ(Updates(options).versionText(), "2.1 (57)");
    options.shortVersion = "";
    options.build = "";
    // Each part has its own fallback: an empty short version reads "Development" and an empty
    // build number becomes a dash.
    EXPECT_EQ(Updates(options).versionText(), "Development (\u2014)");
}

}  // namespace
}  // namespace lumivane
