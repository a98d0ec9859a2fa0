#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// Turns an image file into a project logo: PNG bytes at most 160 pixels on the longer side.
class ProjectLogo final {
public:
    ProjectLogo() = delete;

    enum class LogoError { unreadable, encoding };
    static QString description(LogoError error);

    // The longer side of a logo.
    static constexpr int side = 160;

    // The logo's PNG bytes, or the user-facing text of what failed.
    struct Result {
        QByteArray png;
        std::optional<QString> error;

        bool ok() const { return !error; }
    };

    // Reads the file at path: an SVG (by its extension, any letter case) drawn with
    // its longer side at 160, any other file as a raster image shrunk to fit 160.
    static Result png(const QString &path);

    // The file dialog's one filter, each type's patterns in both letter cases.
    static QString nameFilter();

    // Opens the window-modal "Choose Project Logo" dialog over parent; once it
    // closes, done gets the chosen file converted, or none when it was cancelled.
    // Where the file dialog opens: the Pictures folder, or home where there is none.
    static QString startFolder();
    static QFileDialog *select(QWidget *parent, std::function<void(std::optional<Result>)> done);

    // The size a raster image of size takes: unchanged within 160, else fitted into 160 by 160.
    static QSize fitted(const QSize &size);
    // The pixel size an SVG of the natural size is drawn at; empty when that size is unusable.
    static QSize svgPixels(double width, double height);
};
