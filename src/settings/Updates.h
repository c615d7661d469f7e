#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/updates/UpdateFeed.h"
#include "settings/UpdateDriver.h"

class QNetworkAccessManager;

namespace lumivane {

class Preferences;
class UpdateFetcher;

// How an Updates object is made; the defaults are the program's.
struct UpdatesOptions {
    Preferences* preferences = nullptr;       // none: Preferences::shared()
    QNetworkAccessManager* network = nullptr;  // none: one of its own
    UpdateDriver* driver = nullptr;            // none: checks find updates but show nothing
    QString buildFeed;                         // the build's feed address (LUMIVANE_UPDATE_FEED)
    QString build;                             // the build number (LUMIVANE_BUILD)
    QString shortVersion;                      // the project's version
    std::optional<QStringList> arguments;      // none: the process's own
    std::filesystem::path downloadFolder;      // empty: applicationSupportSubfolder("Updates")
    std::function<QDateTime()> now;            // none: the clock
    std::function<void(std::string_view)> log; // none: logLine
    bool allowsAutomaticUpdates = true;        // whether the alert offers automatic downloads (LUMIVANE_AUTOMATIC_UPDATES)
};

// The program's software updates: reads the update feed, tells the person about a newer version and,
// when asked, downloads it, checks it and hands it to the desktop's installer.
//
// Starting (start(), 1 s after launch): nothing when an argument after the program's path begins with
// "--", or when there is no feed address (the preference "updateFeedURL", else the build's); a feed
// that is not https, or a build without a build number, writes "Updater didn't start: " and the reason
// to the log. In all those cases there is no updater for the life of the process: no network access,
// canCheck() false, checks do nothing. A later start() after a refusal tries again.
//
// Checks: by hand (checkForUpdates) shows progress, then the update alert, "You're up to date!" or the
// error. Automatic checks (the preference "updateAutomaticChecks", absent = off) run when 24 hours have
// passed since "updateLastCheck": at start and then hourly look-ups of that condition; they show only a
// newer version, and never one the person skipped ("updateSkippedVersion").
//
// Installing: the file arrives in the updates folder, is checked against the feed's length and SHA-256
// (UpdateFetcher) and is then handed to the desktop (DesktopOpener), whose installer asks the person
// again. Nothing here runs, unpacks or elevates it. A file of that version already verified there is
// handed over without downloading again. Without automatic downloads nothing downloads before a click on
// "Install Update".
//
// Automatic downloads (the preference "updateAutomaticDownloads", absent = off; never on in a build that
// doesn't allow them): the update alert's check box "Automatically download and install updates in the
// future" shows and sets it; the choice is stored when the alert closes, whichever button closed it.
// While it is on, a version an automatic check finds is downloaded and checked in the background
// first, without a progress window, and the alert then offers it as ready to install ("… is ready to
// install — you have …"). Its first button still reads "Install Update": the file goes to the desktop's
// installer, and nothing here replaces or relaunches the program. A background download that fails is
// logged and the version is offered as not downloaded.
//
// Published state: canCheck (canCheckChanged), and changed() after every change the Updates tab shows
// (the updater, the last check, the automatic setting).
//
// Thread contract: main thread only.
class Updates : public QObject {
    Q_OBJECT

public:
    using Options = UpdatesOptions;

    static constexpr qint64 checkInterval = 24 * 60 * 60;  // seconds

    // The program's object, made on first use with the build's settings.
    static Updates& shared();

    explicit Updates(Options options = Options(), QObject* parent = nullptr);
    ~Updates() override;

    void start();
    // The screens checks and downloads show (none: nothing is shown, checks by hand do nothing visible).
    void setDriver(UpdateDriver* driver) { options_.driver = driver; }
    // Whether no argument after the program's path begins with "--".
    static bool shouldStart(const QStringList& arguments);

    bool hasUpdater() const { return running_; }
    bool canCheck() const { return running_ && !busy_; }
    // A check by hand; nothing without an updater or while one runs.
    void checkForUpdates();
    // An automatic check when it is on and due.
    void checkIfDue();

    std::optional<QDateTime> lastCheck() const;
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    // Whether this build lets the alert offer automatic downloads.
    bool allowsAutomaticUpdates() const { return options_.allowsAutomaticUpdates; }
    // Whether versions found by automatic checks are downloaded before they are offered; nothing changes
    // without an updater or in a build that doesn't allow them.
    bool automaticDownloads() const;
    void setAutomaticDownloads(bool on);

    QUrl feedURL() const { return feed_; }
    // "2.1 (57)", with "Development" and "—" for what the build does not say.
    QString versionText() const;

    // The alert for a version that can be installed (`ready`: already downloaded and verified), with the
    // application's icon and, while the updater runs in a build that allows them, the check box of
    // automatic downloads.
    UpdateAlert updateAlert(const UpdateItem& item, bool ready) const;
    // Where that version's file goes.
    std::filesystem::path downloadFile(const UpdateItem& item) const;

signals:
    void canCheckChanged();
    void changed();

private:
    void check(bool byHand);
    void feedArrived(Result<QByteArray> feed, bool byHand);
    void offer(const UpdateItem& item, bool byHand);
    void downloadInBackground(const UpdateItem& item);
    void present(const UpdateItem& item, bool ready);
    void install(const UpdateItem& item);
    void handOff(const std::filesystem::path& file);
    void setBusy(bool busy);
    QDateTime now() const;
    void log(std::string_view line) const;
    UpdateDriver* driver() const { return options_.driver; }

    Options options_;
    Preferences* preferences_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    QNetworkAccessManager* network_;
    std::unique_ptr<UpdateFetcher> fetcher_;
    QUrl feed_;
    bool running_ = false;
    bool busy_ = false;
    QTimer dueTimer_;
};

}  // namespace lumivane
