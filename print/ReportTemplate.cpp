// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportTemplate.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Turns template XML into a ReportTemplate in one forward pass, refusing unknown elements and
// attributes. parse() runs a TemplateReader over the bytes, and load() does the same for a file in
// the program's Qt resources. read() walks the root's children and hands each to readPage() or
// readBand(), and a band hands its objects to the read() overload for their type. These methods
// share one stream position, so each must leave the reader at its own element's end tag before its
// caller asks for the next child. The first failure fills the ReportError and goes back up as
// false.
class TemplateReader
{
public:
    // error must not be null and must outlive the reader, because failAt() writes through it
    // without a check.
    TemplateReader(const QByteArray &xml, const QString &name, ReportError *error)
        : m_xml(xml), m_name(name), m_error(error)
    {
    }

    // Fills *t as it goes, so after a false return *t holds whatever was read up to then. parse()
    // reads into a local template, which keeps this from its callers.
    bool read(ReportTemplate *t)
    {
        t->name = m_name;
        if (!nextElement() || m_xml.name() != QLatin1String("template"))
            return fail(QStringLiteral("ожидался элемент «template»"));
        // Kept for the missing-page error, which is found only when the reader already stands at
        // the end of the document.
        const int rootLine = int(m_xml.lineNumber());
        if (!allow({"version"}))
            return false;
        if (!number("version", &t->version, true))
            return false;
        // number() has already refused fractions, since version is an int; this leaves 1 as the
        // one accepted value.
        if (t->version != 1)
            return fail(QStringLiteral("неподдерживаемая версия шаблона %1").arg(t->version));
        bool havePage = false;
        // The page may stand before, between or after the bands. Bands are appended in document
        // order, which is their print order.
        while (nextChild()) {
            const auto el = m_xml.name();
            if (el == QLatin1String("page")) {
                if (havePage)
                    return fail(QStringLiteral("второй элемент «page»"));
                havePage = true;
                if (!readPage(t))
                    return false;
            } else if (el == QLatin1String("band")) {
                TemplateBand band;
                if (!readBand(&band))
                    return false;
                // Only the page header is limited to one; masterData bands may repeat. The error
                // uses the line saved by readBand(), as the reader has moved on to the band's end
                // tag.
                if (band.kind == TemplateBand::PageHeader) {
                    for (const TemplateBand &b : t->bands) {
                        if (b.kind == TemplateBand::PageHeader)
                            return failAt(band.templateLine, QStringLiteral("второй заголовок страницы"));
                    }
                }
                t->bands.append(band);
            } else {
                return unknownElement();
            }
        }
        // The loop above stops at the root's end tag, so the rest is read to bring out errors
        // after it, such as a second root element. finished() has to come before the page check,
        // or broken XML could be reported as a missing page.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (!finished())
            return false;
        if (!havePage)
            return failAt(rootLine, QStringLiteral("нет элемента «page»"));
        return true;
    }

private:
    // Reports at the line the reader has reached, which suits a fault in the tag just read. A
    // fault noticed later needs failAt() with a line saved earlier. Both return false so that
    // callers can return the call itself.
    bool fail(const QString &message)
    {
        return failAt(int(m_xml.lineNumber()), message);
    }
    bool failAt(int line, const QString &message)
    {
        m_error->templateName = m_name;
        m_error->line = line;
        m_error->column = 0;
        m_error->message = message;
        return false;
    }
    bool unknownElement()
    {
        return fail(QStringLiteral("неизвестный элемент «%1»").arg(m_xml.name().toString()));
    }
    // nextChild() returns false both at an end tag and on broken XML, and this tells the two
    // apart. A loop over nextChild() has to end with it, or a document cut off in the middle would
    // pass as complete.
    bool finished()
    {
        if (m_xml.hasError())
            return fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
        return true;
    }

    // Unlike nextChild(), this passes over end tags and text; read() uses it to get past the XML
    // declaration and comments to the root.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        return false;
    }
    // The next child element of the current one; false at its end tag or on an error.
    bool nextChild()
    {
        // The reader must be on the parent's start tag or on the end tag of the child handled
        // last. If a child were left half read, its end tag would be taken for the parent's and
        // the parent's loop would stop early.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
            // Indentation between elements is whitespace and is passed over. Other text is raised
            // as an XML error, so that the caller's finished() reports it.
            if (m_xml.isCharacters() && !m_xml.isWhitespace()) {
                m_xml.raiseError(QStringLiteral("текст вне элемента"));
                return false;
            }
        }
        return false;
    }
    // The text of the current element, which must have no children.
    bool elementText(QString *text)
    {
        *text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // readLines() splits at '\n', so a carriage return left in would stick to the end of a
        // line: "a\r\nb" becomes "a\nb". A child element has by now raised an error in the reader,
        // which finished() picks up.
        text->remove(QLatin1Char('\r'));
        return finished();
    }
    bool noChildren()
    {
        if (nextChild())
            return unknownElement();
        return finished();
    }

    // An empty list means the element takes no attributes. Without this check a misspelt optional
    // attribute would go unnoticed and leave the default in place.
    bool allow(std::initializer_list<const char *> names)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (const char *n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known) {
                return fail(QStringLiteral("неизвестный атрибут «%1» элемента «%2»")
                                .arg(a.name().toString(), m_xml.name().toString()));
            }
        }
        return true;
    }
    // text() gives an empty string for an absent attribute as well as for an empty one, so has()
    // is needed wherever the two differ.
    bool has(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    QString text(const char *name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool missing(const char *name)
    {
        return fail(QStringLiteral("нет атрибута «%1» у элемента «%2»").arg(QLatin1String(name), m_xml.name().toString()));
    }
    bool bad(const char *name)
    {
        return fail(QStringLiteral("неверное значение атрибута «%1»: «%2»").arg(QLatin1String(name), text(name)));
    }
    // An absent optional attribute leaves *out alone, so the defaults in the template structs
    // stand. Blanks around the number are ignored; negative values and values above 100000 are
    // refused.
    template<typename T>
    bool number(const char *name, T *out, bool required = false)
    {
        // missing() returns false, so an absent attribute gives true if optional, and false with
        // the error filled in if required.
        if (!has(name))
            return !required || missing(name);
        bool ok = false;
        const double v = text(name).trimmed().toDouble(&ok);
        if (!ok || v < 0 || v > 100000)
            return bad(name);
        if constexpr (std::is_integral_v<T>) {
            // A whole-number target takes only values that survive the trip through qint64: "2.0"
            // gives 2, while "1.5" is cut to 1, no longer matches and is refused.
            if (v != double(qint64(v)))
                return bad(name);
            *out = T(v);
        } else {
            *out = v;
        }
        return true;
    }
    // The match is exact, so "True" or "1" is an error. An absent attribute keeps the value
    // already in *out.
    bool boolean(const char *name, bool *out)
    {
        if (!has(name))
            return true;
        const QString v = text(name);
        if (v == QLatin1String("true"))
            *out = true;
        else if (v == QLatin1String("false"))
            *out = false;
        else
            return bad(name);
        return true;
    }
    bool colour(const char *name, QColor *out)
    {
        if (!has(name))
            return true;
        // Takes the forms QColor::fromString() knows, such as "#ff0000" or "red"; *out changes
        // only when the result is valid.
        const QColor c = QColor::fromString(text(name));
        if (!c.isValid())
            return bad(name);
        *out = c;
        return true;
    }
    // All four values are required, and *r is set only after the last one has been read.
    bool rect(QRectF *r)
    {
        double l = 0, t = 0, w = 0, h = 0;
        if (!number("left", &l, true) || !number("top", &t, true) || !number("width", &w, true)
            || !number("height", &h, true))
            return false;
        *r = QRectF(l, t, w, h);
        return true;
    }
    bool objectName(QString *name)
    {
        if (!has("name"))
            return missing("name");
        *name = text("name");
        return true;
    }

    bool readPage(ReportTemplate *t)
    {
        if (!allow({"width", "height", "orientation", "columns"}))
            return false;
        // columns is optional and stays at 1 when absent.
        if (!number("width", &t->pageWidth, true) || !number("height", &t->pageHeight, true)
            || !number("columns", &t->columns))
            return false;
        const QString o = has("orientation") ? text("orientation") : QStringLiteral("portrait");
        if (o == QLatin1String("landscape"))
            t->landscape = true;
        else if (o != QLatin1String("portrait"))
            return bad("orientation");
        // The margins take 18 units on each side, 36 together, so a sheet needs at least 37 units
        // each way to leave one to print on.
        if (t->pageWidth < 2 * TemplateUnits::Margin + 1 || t->pageHeight < 2 * TemplateUnits::Margin + 1)
            return fail(QStringLiteral("слишком маленький лист"));
        // Width and height describe the sheet as already turned: 1071 x 758 must be landscape and
        // 758 x 1071 portrait. A square sheet counts as portrait, since its width is not greater
        // than its height.
        if (t->landscape != (t->pageWidth > t->pageHeight))
            return fail(QStringLiteral("размеры листа не соответствуют ориентации"));
        if (t->columns != 1)
            return fail(QStringLiteral("поддерживается только одна колонка"));
        return noChildren();
    }

    using ObjectReader = bool (TemplateReader::*)(TemplateObject *);

    // The objects a band holds, by element name.
    static ObjectReader objectReader(QStringView element)
    {
        // A new object kind needs a row here, a read() overload and an alternative in
        // TemplateObject. For other names the function returns nullptr, which readBand() reports
        // as an unknown object.
        static const std::pair<QLatin1String, ObjectReader> readers[] = {
            {QLatin1String("text"), &TemplateReader::readObject<TextObject>},
            {QLatin1String("chart"), &TemplateReader::readObject<ChartObject>},
            {QLatin1String("line"), &TemplateReader::readObject<LineObject>},
        };
        for (const auto &[name, reader] : readers) {
            if (element == name)
                return reader;
        }
        return nullptr;
    }

    template<typename Kind>
    bool readObject(TemplateObject *o)
    {
        // emplace() makes the variant hold a Kind, and the reference lets read() fill it in place.
        // The type of the argument selects the read() overload.
        Kind &object = o->emplace<Kind>();
        object.templateLine = int(m_xml.lineNumber());
        return read(&object);
    }

    bool readBand(TemplateBand *band)
    {
        // Taken before the children are read, while the reader is still at the band's start tag.
        band->templateLine = int(m_xml.lineNumber());
        if (!allow({"kind", "name", "height", "visible", "dataSource"}))
            return false;
        // An absent kind reads as empty text and so ends in the unknown-kind error below.
        const QString kind = text("kind");
        if (kind == QLatin1String("pageHeader"))
            band->kind = TemplateBand::PageHeader;
        else if (kind == QLatin1String("masterData"))
            band->kind = TemplateBand::MasterData;
        else
            return fail(QStringLiteral("неизвестный вид бэнда «%1»").arg(kind));
        if (!objectName(&band->name) || !number("height", &band->height, true) || !boolean("visible", &band->visible))
            return false;
        // Trimmed first, so a masterData band whose source is only blanks is reported as having
        // none. A page header may do without a source.
        band->dataSource = text("dataSource").trimmed();
        if (band->kind == TemplateBand::MasterData && band->dataSource.isEmpty())
            return missing("dataSource");
        bool haveScript = false;
        // The script may stand anywhere among the objects, which keep their document order.
        while (nextChild()) {
            const auto el = m_xml.name();
            if (el == QLatin1String("script")) {
                if (haveScript)
                    return fail(QStringLiteral("второй скрипт бэнда"));
                haveScript = true;
                if (!allow({}) || !elementText(&band->script))
                    return false;
            } else {
                const ObjectReader reader = objectReader(el);
                if (!reader)
                    return fail(QStringLiteral("неизвестный вид объекта «%1»").arg(el.toString()));
                TemplateObject o;
                if (!(this->*reader)(&o))
                    return false;
                band->objects.append(o);
            }
        }
        return finished();
    }

    // Splitting an empty string would give one empty line, so an empty element is turned into an
    // empty list instead. Nothing is trimmed: a line break right after the start tag gives an
    // empty first line.
    bool readLines(QStringList *lines)
    {
        QString t;
        if (!allow({}) || !elementText(&t))
            return false;
        *lines = t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
        return true;
    }

    bool read(TextObject *o)
    {
        if (!allow({"name", "left", "top", "width", "height", "hideZeros", "insetLeft", "insetTop",
                    "lineSpacing", "wordWrap"}))
            return false;
        // Attributes have to be read before nextChild(), because they are gone once the reader
        // moves on.
        if (!objectName(&o->name) || !rect(&o->rect) || !boolean("hideZeros", &o->hideZeros)
            || !number("insetLeft", &o->insetLeft) || !number("insetTop", &o->insetTop)
            || !number("lineSpacing", &o->lineSpacing) || !boolean("wordWrap", &o->wordWrap))
            return false;
        while (nextChild()) {
            const auto el = m_xml.name();
            if (el == QLatin1String("font")) {
                if (!allow({"family", "points", "bold", "italic", "colour", "charset"}))
                    return false;
                // Without has(), an absent family would replace the default with an empty string.
                if (has("family"))
                    o->font.family = text("family");
                if (!number("points", &o->font.points) || !boolean("bold", &o->font.bold)
                    || !boolean("italic", &o->font.italic) || !colour("colour", &o->font.colour))
                    return false;
                // number() lets 0 through, so the lower limit for a font size is set here. Without
                // the attribute the default of 10 passes.
                if (o->font.points < 1)
                    return bad("points");
                // Qt's fonts are Unicode, so the character set only has to be one we print.
                if (has("charset") && text("charset") != QLatin1String("cyrillic")
                    && text("charset") != QLatin1String("default"))
                    return bad("charset");
                if (!noChildren())
                    return false;
            } else if (el == QLatin1String("format")) {
                if (!allow({"kind", "pattern"}))
                    return false;
                if (text("kind") != QLatin1String("date"))
                    return bad("kind");
                // An empty pattern is refused like an absent one, because an empty datePattern is
                // what a text without a format has.
                if (!has("pattern") || text("pattern").isEmpty())
                    return missing("pattern");
                o->datePattern = text("pattern");
                if (!noChildren())
                    return false;
            } else if (el == QLatin1String("lines")) {
                if (!readLines(&o->lines))
                    return false;
            } else {
                return unknownElement();
            }
        }
        return finished();
    }

    bool read(ChartObject *o)
    {
        if (!allow({"name", "left", "top", "width", "height", "background"}))
            return false;
        if (!objectName(&o->name) || !rect(&o->rect) || !colour("background", &o->background))
            return false;
        while (nextChild()) {
            const auto el = m_xml.name();
            if (el == QLatin1String("settings")) {
                if (!allow({"kind", "threeD", "oneSeriesPerTitle", "legend", "axes", "pointMarks"}))
                    return false;
                // Both start at the one accepted value, so leaving the attributes out passes the
                // checks below. They are checked but not stored.
                bool threeD = false;
                bool perTitle = true;
                if (!boolean("threeD", &threeD) || !boolean("oneSeriesPerTitle", &perTitle)
                    || !boolean("legend", &o->settings.legend) || !boolean("axes", &o->settings.axes)
                    || !boolean("pointMarks", &o->settings.pointMarks))
                    return false;
                // The drawing rules exist for flat line charts with one series per title only.
                if (has("kind") && text("kind") != QLatin1String("line"))
                    return bad("kind");
                if (threeD)
                    return bad("threeD");
                if (!perTitle)
                    return bad("oneSeriesPerTitle");
                if (!noChildren())
                    return false;
            } else if (el == QLatin1String("lines")) {
                if (!readLines(&o->lines))
                    return false;
            } else {
                return unknownElement();
            }
        }
        return finished();
    }

    bool read(LineObject *o)
    {
        if (!allow({"name", "left", "top", "width", "height", "colour", "lineWidth"}))
            return false;
        if (!objectName(&o->name) || !rect(&o->rect) || !colour("colour", &o->colour)
            || !number("lineWidth", &o->lineWidth))
            return false;
        return noChildren();
    }

    QXmlStreamReader m_xml;
    QString m_name;
    ReportError *m_error;
};

} // namespace

// *result is written only on success, so a failed parse leaves the caller's template as it was.
// error may be null, which is why the reader gets a local one.
bool ReportTemplate::parse(const QByteArray &xml, const QString &name, ReportTemplate *result, ReportError *error)
{
    ReportTemplate t;
    ReportError e;
    TemplateReader reader(xml, name, &e);
    if (!reader.read(&t)) {
        if (error)
            *error = e;
        return false;
    }
    *result = t;
    return true;
}

bool ReportTemplate::load(const QString &resourcePath, ReportTemplate *result, ReportError *error)
{
    ReportError e;
    e.templateName = resourcePath;
    // Checked before QFile sees the path, since QFile would open a path on disk just as well.
    if (!resourcePath.startsWith(QLatin1String(":/"))) {
        e.message = QStringLiteral("шаблоны загружаются только из ресурсов программы");
    } else {
        QFile f(resourcePath);
        // From here the outcome and the error are those of parse(), which gets the last part of
        // the path as the name: ":/print/a.xml" is reported as "a.xml". The two errors set in this
        // function carry the whole path.
        if (f.open(QIODevice::ReadOnly))
            return parse(f.readAll(), resourcePath.section(QLatin1Char('/'), -1), result, error);
        e.message = QStringLiteral("шаблон не найден");
    }
    if (error)
        *error = e;
    return false;
}
