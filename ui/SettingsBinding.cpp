// SPDX-License-Identifier: MIT
#include "ui/SettingsBinding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <type_traits>

#include "persist/SettingsFileKeys.h"
#include "ui/UpDown.h"

namespace {

// Copies values between the form's controls and WallSettings by walking SettingsKeys, the same way
// in both directions. A key finds its control by object name among the form's direct children, the
// control's class picks the value type, and FieldOf gives the field only if the key holds that
// type. Where either is missing, the key is passed over and the target keeps its value.
QWidget* BoundControl(const QWidget& form, const SettingsKey& key)
{
    return form.findChild<QWidget*>(QLatin1String(key.key), Qt::FindDirectChildrenOnly);
}

// The field of `settings` a key of the window's state keeps; null for a
// font key, whose field is the note font's.
template <typename Value, typename Settings>
auto* FieldOf(Settings& settings, const SettingsField& field)
{
    using Member = Value WallSettings::*;
    using Field = std::conditional_t<std::is_const_v<Settings>, const Value, Value>;
    // Null when the key's field is of another type, so an int field behind a text control is
    // skipped, not misread.
    const Member* member = std::get_if<Member>(&field);
    return member != nullptr ? static_cast<Field*>(&(settings.**member)) : nullptr;
}

}  // namespace

void ReadBoundControls(const QWidget& form, WallSettings& settings)
{
    for (const SettingsKey& key : SettingsKeys) {
        QWidget* control = BoundControl(form, key);
        if (auto* spin = qobject_cast<UpDown*>(control)) {
            if (auto* value = FieldOf<std::int16_t>(settings, key.field)) *value = spin->position();
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            if (auto* value = FieldOf<int>(settings, key.field)) *value = list->currentIndex();
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            if (auto* value = FieldOf<QString>(settings, key.field)) *value = field->text();
        }
    }
}

void WriteBoundControls(QWidget& form, const WallSettings& settings)
{
    for (const SettingsKey& key : SettingsKeys) {
        QWidget* control = BoundControl(form, key);
        if (auto* spin = qobject_cast<UpDown*>(control)) {
            if (auto* value = FieldOf<std::int16_t>(settings, key.field)) spin->setPosition(*value);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // In a list of 3 entries, 0 to 2 are selected, while 3 becomes -1, which clears the
            // selection; a later read then stores that -1.
            if (auto* value = FieldOf<int>(settings, key.field))
                list->setCurrentIndex(*value >= 0 && *value < list->count() ? *value : -1);
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            if (auto* value = FieldOf<QString>(settings, key.field)) field->setText(*value);
        }
    }
}
