// The measuring classifier's five names on pictures made for each, and silence on a busy test picture.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "analysis/DrawnPictures.h"
#include "platform/vision/MeasuringFrameClassifier.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

// Draws simple pictures and checks which names the measuring classifier gives them at or above a
// confidence threshold. The helpers make flat colours, a sky over grass and a page of text; the
// face comes from drawnFace and the busy picture from a generated file. Flat black and white are
// held to 0.9, the other pictures to 0.35.
QImage filled(QColor colour) {
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage skyOverGrass() {
    QImage image = filled(QColor(60, 140, 50));
    QPainter(&image).fillRect(0, 0, 640, 180, QColor(110, 160, 235));
    return image;
}

QImage textLines() {
    QImage image = filled(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    p.setFont(font);
    // Baselines run from 24 to 24 + 15 * 21 = 339, so all 16 lines fit in the height of 360.
    for (int line = 0; line < 16; ++line)
        p.drawText(20, 24 + line * 21, "The quick brown fox jumps over the lazy dog, then naps in the sun 0123");
    return image;
}

class MeasuringFrameClassifierTest : public MediaFixtureSuite {};

TEST_F(MeasuringFrameClassifierTest, NamesWhatItMeasures) {
    MeasuringFrameClassifier classifier;
    // Keeps the classifier's own order and drops weaker names, so comparing with a one-name list
    // also proves that no other name reached the threshold.
    const auto namesAbove = [&](const QImage& image, double threshold) {
        std::vector<std::string> names;
        for (const auto& [name, confidence] : classifier.classify(image))
            if (confidence >= threshold) names.push_back(name);
        return names;
    };
    EXPECT_EQ(namesAbove(filled(Qt::black), 0.9), std::vector<std::string>{"dark"});
    EXPECT_EQ(namesAbove(filled(Qt::white), 0.9), std::vector<std::string>{"bright"});
    EXPECT_EQ(namesAbove(skyOverGrass(), 0.35), std::vector<std::string>{"sky"});
    const auto face = namesAbove(drawnFace(1280, 720), 0.35);  // on its dark ground, also "dark"
    // Searched for rather than compared as a whole list, since other names may rightly stand
    // beside it.
    EXPECT_NE(std::find(face.begin(), face.end(), "people"), face.end());
    EXPECT_EQ(std::find(face.begin(), face.end(), "text"), face.end());
    EXPECT_EQ(std::find(face.begin(), face.end(), "sky"), face.end());
    const auto text = namesAbove(textLines(), 0.35);
    EXPECT_NE(std::find(text.begin(), text.end(), "text"), text.end());
    EXPECT_TRUE(namesAbove(filled(QColor(128, 128, 128)), 0.35).empty());

    const auto frame = fixtures->get("testsrc2.png", joined(videoInput("testsrc2", 1280, 720, 1, 1), Arguments{"-frames:v", "1"}));
    const QImage busy(QString::fromStdString(frame.string()));
    // A picture that failed to load would be null, and a null picture gets no names, so without
    // this check the next one could pass on nothing.
    ASSERT_FALSE(busy.isNull());
    EXPECT_TRUE(namesAbove(busy, 0.35).empty());
    EXPECT_TRUE(classifier.classify(QImage()).empty());
}

}  // namespace
}  // namespace lumivane::testsupport
