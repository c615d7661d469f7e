/*
 * Edits three preferences that describe a model server, and shows below the title which server is
 * in use. The fields are filled from the preferences once; after that, commit carries their text
 * back when editing ends, and the pictures switch writes its own key directly. commit decides
 * whether the address is acceptable and leaves the verdict in refused_, which showStatus then
 * reads to choose between the warning, the stored address and the hint that none is set.
 */
#include "settings/window/LocalModelRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/llm/ModelEndpoint.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "settings/window/AppRow.h"
#include "settings/window/SettingsText.h"
#include "settings/window/SwitchToggle.h"

namespace lumivane {

namespace {
constexpr auto urlKey = "localModelURL";
constexpr auto nameKey = "localModelName";
constexpr auto imagesKey = "localModelImages";
}  // namespace

LocalModelRow::LocalModelRow(Preferences& preferences, QWidget* parent) : QWidget(parent), preferences_(preferences) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(new SettingsText(QStringLiteral("Model on this computer"), 13, QFont::DemiBold, &Palette::textColor));
    status_ = new SettingsText(QString(), 11.5, QFont::Normal, &Palette::textDimColor);
    status_->setWrapping(true);
    column->addWidget(status_);

    // The style sheet fixes the palette's colours at construction. The border is written with its
    // alpha (HexArgb), since the plain name() would drop it and turn the 10 % ink line opaque.
    const QString fieldStyle = QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                              "border-radius: 5px; padding: 3px 6px; font-size: 12px; }")
                                   .arg(Palette::raisedColor().name(), Palette::textColor().name(),
                                        Palette::inkColor(0.1).name(QColor::HexArgb));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    address_ = new QLineEdit(QString::fromStdString(preferences.stringValue(urlKey).value_or("")));
    address_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080/v1"));
    address_->setAccessibleName(QStringLiteral("Address"));
    address_->setStyleSheet(fieldStyle);
    name_ = new QLineEdit(QString::fromStdString(preferences.stringValue(nameKey).value_or("")));
    name_->setPlaceholderText(QStringLiteral("Model name"));
    name_->setAccessibleName(QStringLiteral("Model name"));
    name_->setStyleSheet(fieldStyle);
    fields->addWidget(address_, 3);
    fields->addWidget(name_, 2);
    column->addLayout(fields);

    auto* picturesRow = new QHBoxLayout;
    picturesRow->addWidget(new SettingsText(QStringLiteral("Reads pictures"), 12, QFont::Normal, &Palette::textDimColor));
    picturesRow->addStretch(1);
    images_ = new SwitchToggle(preferences.boolValue(imagesKey).value_or(false));
    images_->setAccessibleName(QStringLiteral("Reads pictures"));
    picturesRow->addWidget(images_);
    column->addLayout(picturesRow);

    // editingFinished comes on Return and also when the field loses focus, so commit can run
    // repeatedly with unchanged text; it then stores the same values again.
    connect(address_, &QLineEdit::editingFinished, this, &LocalModelRow::commit);
    connect(name_, &QLineEdit::editingFinished, this, &LocalModelRow::commit);
    connect(images_, &SwitchToggle::toggled, this, [this](bool on) { preferences_.set(imagesKey, on); });
    showStatus();
}

// Handles both fields together, whichever one was edited. The refusal is cleared first, so that a
// corrected or emptied address also takes the warning away.
void LocalModelRow::commit() {
    const QString address = address_->text().trimmed();
    refused_ = false;
    if (address.isEmpty()) {
        // Removing the key, rather than storing an empty string, returns the setting to its unset
        // state. A text of spaces ends up here too, because it was trimmed.
        preferences_.remove(urlKey);
    } else if (ModelEndpoint::isLoopback(QUrl(address, QUrl::StrictMode))) {
        preferences_.set(urlKey, address.toStdString());
    } else {
        // The refused text stays in the field for correction, and urlKey isn't touched: an address
        // accepted earlier remains stored.
        refused_ = true;  // nothing said to the model may leave the computer
    }
    // The name is stored even when the address was refused; an empty name is stored as an empty
    // string, not removed.
    preferences_.set(nameKey, name_->text().trimmed().toStdString());
    showStatus();
}

// A refusal goes before the stored address. Otherwise an older accepted address would be shown as
// if the new one had been taken.
void LocalModelRow::showStatus() {
    if (refused_) {
        status_->setText(refusedText);
        status_->setColor(&AppRow::warningColor);
        return;
    }
    // Reads the preference, not the field, so the sentence names what is really stored. A stored
    // empty string counts as none.
    const auto stored = preferences_.stringValue(urlKey);
    status_->setText(stored && !stored->empty()
                         ? QStringLiteral("Describing what you want, and keywords for what pictures show, use the server at ") +
                               QString::fromStdString(*stored) + "."
                         : QString(noneText));
    status_->setColor(&Palette::textDimColor);
}


}  // namespace lumivane
