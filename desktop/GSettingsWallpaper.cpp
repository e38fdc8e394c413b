// SPDX-License-Identifier: MIT
#include "desktop/GSettingsWallpaper.h"

#include <gio/gio.h>

#include <QByteArray>
#include <QUrl>
#include <cstring>
#include <memory>

#include "desktop/DesktopFailure.h"
#include "persist/WallSettings.h"

namespace {

// Sets a desktop's wallpaper by writing GSettings keys through GIO, with DesktopFailure for what
// goes wrong. The schema, its keys, the style, the store and the write permissions are checked
// before the first write, so a failure found there leaves the settings untouched. The options and
// the picture are then written and synced, and the picture is read back. The key sets say which
// schema to use and whether it wants a URI or a path. The deleters give GLib references back when
// an exception leaves the function midway.
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaKeyUnref {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SchemaKeyPtr = std::unique_ptr<GSettingsSchemaKey, SchemaKeyUnref>;
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;

// The picture-options nick for a display style; all three schemas share them.
const char* OptionsNick(int style)
{
    // "wallpaper" is the nick for a tiled picture. A style outside these four, such as -1, gives
    // null, and the caller then leaves picture-options alone.
    switch (style) {
        case CenterDisplay:
            return "centered";
        case TileDisplay:
            return "wallpaper";
        case StretchDisplay:
            return "stretched";
        case FullScreenDisplay:
            return "zoom";
        default:
            return nullptr;
    }
}

QString Text(const char* text) { return QString::fromUtf8(text); }

// GIO falls back to a memory store when no real one (dconf) is installed:
// every write would then be forgotten at exit while looking successful.
void RequirePersistentStore(GSettings* settings)
{
    // g_object_get hands over a reference of its own, so it is released before the type name is
    // judged and a throw cannot leak it.
    GObject* backend = nullptr;
    g_object_get(settings, "backend", &backend, nullptr);
    if (!backend) throw DesktopFailure(QStringLiteral("no settings store"));
    const QByteArray type = G_OBJECT_TYPE_NAME(backend);
    g_object_unref(backend);
    if (type == "GMemorySettingsBackend" || type == "GNullSettingsBackend")
        throw DesktopFailure(QStringLiteral("no settings store is installed (dconf)"));
}

void RequireWritable(GSettings* settings, const char* key)
{
    if (!g_settings_is_writable(settings, key))
        throw DesktopFailure(QStringLiteral("the setting %1 is locked").arg(Text(key)));
}

void SetString(GSettings* settings, const char* key, const QByteArray& value)
{
    // Success here means the key could be written, not that the value was stored; the read-back at
    // the end of ApplyGSettingsWallpaper settles that.
    if (!g_settings_set_string(settings, key, value.constData()))
        throw DesktopFailure(QStringLiteral("the setting %1 was refused").arg(Text(key)));
}

}  // namespace

GSettingsWallpaperKeys GnomeWallpaperKeys()
{
    return {"org.gnome.desktop.background", "picture-uri", true};
}

GSettingsWallpaperKeys CinnamonWallpaperKeys()
{
    return {"org.cinnamon.desktop.background", "picture-uri", true};
}

GSettingsWallpaperKeys MateWallpaperKeys()
{
    // A plain path instead of a URI; the false also keeps the dark picture key from being looked
    // for.
    return {"org.mate.background", "picture-filename", false};
}

void ApplyGSettingsWallpaper(const GSettingsWallpaperKeys& keys, const WallpaperTarget& target)
{
    // g_settings_new() aborts the program on a missing schema or key, so
    // everything is looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The source is null where no schemas are installed at all. TRUE extends the search to the
    // parent sources.
    SchemaPtr schema(source ? g_settings_schema_source_lookup(source, keys.schema, TRUE) : nullptr);
    if (!schema)
        throw DesktopFailure(
            QStringLiteral("the settings schema %1 is not installed").arg(Text(keys.schema)));
    const char* optionsKey = "picture-options";
    for (const char* key : {keys.pictureKey, optionsKey}) {
        if (!g_settings_schema_has_key(schema.get(), key))
            throw DesktopFailure(QStringLiteral("the settings schema %1 has no key %2")
                                     .arg(Text(keys.schema), Text(key)));
    }
    const char* darkKey = "picture-uri-dark";
    // The dark key is optional: a schema without it is no failure, and the later steps skip it.
    const bool hasDark = keys.takesUri && g_settings_schema_has_key(schema.get(), darkKey);

    const char* nick = OptionsNick(target.style);
    if (nick) {
        const SchemaKeyPtr options(g_settings_schema_get_key(schema.get(), optionsKey));
        // A new variant starts with a floating reference; sinking it makes the unref below free
        // it, whatever the range check does with it.
        GVariant* value = g_variant_ref_sink(g_variant_new_string(nick));
        const bool inRange = g_settings_schema_key_range_check(options.get(), value);
        g_variant_unref(value);
        if (!inRange)
            throw DesktopFailure(
                QStringLiteral("%1 has no style %2").arg(Text(keys.schema), Text(nick)));
    }

    const SettingsPtr settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    RequirePersistentStore(settings.get());
    // Each key about to be written is tested first, so a locked one cannot leave a new style set
    // beside the old picture.
    RequireWritable(settings.get(), keys.pictureKey);
    if (hasDark) RequireWritable(settings.get(), darkKey);
    if (nick) RequireWritable(settings.get(), optionsKey);

    const QByteArray picture = keys.takesUri ? QUrl::fromLocalFile(target.imagePath).toEncoded()
                                             : target.imagePath.toUtf8();
    if (nick) SetString(settings.get(), optionsKey, nick);
    SetString(settings.get(), keys.pictureKey, picture);
    if (hasDark) SetString(settings.get(), darkKey, picture);
    // Writes are queued, so a program that ends soon after could exit before they reach the store.
    g_settings_sync();

    // dconf accepts a write at once and drops it again when its service
    // cannot store it (no session bus): only a read-back tells.
    gchar* stored = g_settings_get_string(settings.get(), keys.pictureKey);
    // The bytes are compared before the string is freed, and the throw comes after, so the copy is
    // not leaked.
    const bool kept = picture == stored;
    g_free(stored);
    if (!kept) throw DesktopFailure(QStringLiteral("the settings store did not keep the picture"));
}
