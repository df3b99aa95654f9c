#include "shell/FontSetup.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

QStringList FontSetup::installBundledFonts()
{
    QStringList families;
    const QDir fonts(QStringLiteral(":/velquor/fonts"));
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        if (id >= 0)
            families << QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    if (!families.isEmpty()) {
        QFont font(QString::fromLatin1(kFamily));
        font.setStyleStrategy(QFont::PreferAntialias);
        QGuiApplication::setFont(font);
    }
    return families;
}
