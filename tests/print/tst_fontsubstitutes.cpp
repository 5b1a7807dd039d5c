// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/FontSubstitutes.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bitmap face of one size (13 px), as MS Sans Serif is on Windows: BDF, a few glyphs.
QByteArray bitmapFace(const char *family)
{
    QByteArray bdf = "STARTFONT 2.1\n"
                     "FONT -ats-" + QByteArray(family) + "-medium-r-normal--13-120-75-75-p-80-iso10646-1\n"
                     "SIZE 12 75 75\nFONTBOUNDINGBOX 8 13 0 -2\n"
                     "STARTPROPERTIES 6\nFAMILY_NAME \"" + QByteArray(family) + "\"\n"
                     "PIXEL_SIZE 13\nFONT_ASCENT 11\nFONT_DESCENT 2\n"
                     "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n";
    const int codes[] = {65, 66, 0x41d, 0x43e};
    bdf += "CHARS " + QByteArray::number(int(std::size(codes))) + "\n";
    for (const int code : codes) {
        bdf += "STARTCHAR U+" + QByteArray::number(code, 16) + "\nENCODING " + QByteArray::number(code)
               + "\nSWIDTH 615 0\nDWIDTH 8 0\nBBX 8 13 0 -2\nBITMAP\n";
        for (int row = 0; row < 13; ++row)
            bdf += row % 2 ? "7E\n" : "42\n";
        bdf += "ENDCHAR\n";
    }
    return bdf + "ENDFONT\n";
}

} // namespace

// The designed faces are drawn with a scalable family at the size asked: a missing face and
// a bitmap one (which would draw bigger than laid out, and cannot go into a PDF) are
// replaced, an installed scalable one is kept.
class tst_FontSubstitutes : public QObject
{
    Q_OBJECT

private slots:
    void bitmapAndMissingFacesAreReplaced()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("atsbitmap.bdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bitmapFace("ATS Bitmap")) > 0);
        file.close();
        const int id = QFontDatabase::addApplicationFont(file.fileName());
#ifdef Q_OS_WIN
        // Read by FreeType (the offscreen platform's fonts), it counts as scalable there.
        if (id < 0 || QFontDatabase::isSmoothlyScalable(QFontDatabase::applicationFontFamilies(id).value(0)))
            QSKIP("this font database does not take the BDF face as a bitmap one");
#endif
        QVERIFY2(id >= 0, "the BDF face was not taken");
        const QString bitmap = QFontDatabase::applicationFontFamilies(id).value(0);
        QCOMPARE(bitmap, QStringLiteral("ATS Bitmap"));
        QVERIFY(!QFontDatabase::isSmoothlyScalable(bitmap));

        const QString replaced = resolvedFontFamily(bitmap);
        QVERIFY2(replaced != bitmap, qPrintable(replaced));
        QVERIFY2(QFontDatabase::isSmoothlyScalable(replaced), qPrintable(replaced));
        QFont f(replaced);
        f.setPixelSize(11);
        QCOMPARE(QFontInfo(f).pixelSize(), 11);

        const QString missing = resolvedFontFamily(QStringLiteral("ATS No Such Face"));
        QVERIFY2(QFontDatabase::families().contains(missing) && QFontDatabase::isSmoothlyScalable(missing),
                 qPrintable(missing));

        QVERIFY(QFontDatabase::isSmoothlyScalable(QStringLiteral("Liberation Sans")));
        QCOMPARE(resolvedFontFamily(QStringLiteral("Liberation Sans")), QStringLiteral("Liberation Sans"));
    }
};

QTEST_MAIN(tst_FontSubstitutes)
#include "tst_fontsubstitutes.moc"
