// A program that quits while filmstrips are being made, for ScrubStripsTests: its application object goes
// while the strips queue still has pictures to make, and the strips outlive it (as a long-lived cache
// may). It ends with status 3 when a picture was asked for after the application object was gone.
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "../FakeFrameGrabber.h"
#include "media/ScrubStrips.h"

namespace {

std::atomic<bool> lateWork{false};
std::mutex mutex;
std::condition_variable changed;
int requests = 0;
bool quitting = false;

// Answers at once, except that the first picture waits until the application is going.
class Grabber : public lumivane::av::FrameGrabber {
public:
    void requestImage(double time, Completion completion) override {
        if (!QCoreApplication::instance()) lateWork = true;
        {
            std::unique_lock<std::mutex> hold(mutex);
            if (++requests == 1) {
                changed.notify_all();
                changed.wait(hold, [] { return quitting; });
            }
        }
        QImage picture(480, 270, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        completion(picture, time, std::nullopt);
    }
    void cancelAll() override {}
};

void report() {
    if (!lateWork) return;
    std::fputs("pictures were made after the application object was gone\n", stderr);
    std::_Exit(3);
}

// Held to the end of the process.
std::shared_ptr<lumivane::ScrubStrips>* strips = nullptr;

}  // namespace

int main(int argc, char** argv) {
    std::atexit(report);
    {
        QGuiApplication application(argc, argv);
        strips = new std::shared_ptr<lumivane::ScrubStrips>(std::make_shared<lumivane::ScrubStrips>());
        (*strips)->grabberFactory = [](const lumivane::MediaRuntime&, std::optional<double>, int, int) {
            return std::shared_ptr<lumivane::av::FrameGrabber>(std::make_shared<Grabber>());
        };
        for (int i = 0; i < 4; ++i)
            (*strips)->enqueue(lumivane::Uuid::random(),
                               lumivane::testsupport::madeUpRuntime("/nowhere/clip" + std::to_string(i) + ".mp4"), false, 60);
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [] { return requests > 0; });
        quitting = true;
        changed.notify_all();
    }  // the application object goes while 480 pictures are still to be made
    return 0;
}
