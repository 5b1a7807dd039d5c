#include "data/SqliteFunctions.h"

#ifdef ATS_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A number as a decimal numeral: |value| = intDigits.fracDigits, no leading zeros in intDigits.
struct Decimal
{
    bool negative = false;
    bool huge = false; // more integer digits than any format can hold
    std::string intDigits;
    std::string fracDigits;
};

// A format of the elements [FM] {0|9} [.|D {0|9}].
struct NumberFormat
{
    bool fillMode = false;
    std::string intElements;
    bool point = false;
    std::string decElements;

    int width() const { return int(intElements.size() + decElements.size()) + (point ? 1 : 0); }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QString quoted(const QByteArray &text)
{
    const int shown = 80;
    QString s = QString::fromUtf8(text);
    if (s.size() > shown)
        s = s.left(shown) + QStringLiteral("…");
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QByteArray trimmedBlanks(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Reads Oracle's numeral syntax: [+-] digits [. digits] [e [+-] digits], blanks around it.
bool parseNumeral(const QByteArray &raw, Decimal *out)
{
    const QByteArray text = trimmedBlanks(raw);
    qsizetype i = 0;
    const qsizetype n = text.size();
    Decimal d;
    if (i < n && (text.at(i) == '-' || text.at(i) == '+')) {
        d.negative = text.at(i) == '-';
        ++i;
    }
    std::string digits;
    long long pointPos = 0;
    bool anyDigit = false;
    while (i < n && isDigit(text.at(i))) {
        digits += text.at(i++);
        anyDigit = true;
    }
    pointPos = static_cast<long long>(digits.size());
    if (i < n && text.at(i) == '.') {
        ++i;
        while (i < n && isDigit(text.at(i))) {
            digits += text.at(i++);
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return false;
    if (i < n && (text.at(i) == 'e' || text.at(i) == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text.at(i) == '-' || text.at(i) == '+')) {
            negativeExponent = text.at(i) == '-';
            ++i;
        }
        if (i >= n || !isDigit(text.at(i)))
            return false;
        long long exponent = 0;
        while (i < n && isDigit(text.at(i))) {
            if (exponent < 1000000)
                exponent = exponent * 10 + (text.at(i) - '0');
            ++i;
        }
        pointPos += negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return false;

    // Leading zeros carry no value.
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    pointPos -= static_cast<long long>(lead);
    if (digits.empty()) {
        *out = d; // zero
        return true;
    }
    const long long limit = 1000; // far beyond any format's width
    if (pointPos > limit) {
        d.huge = true;
    } else if (pointPos < -limit) {
        // So small that every format rounds it to zero.
    } else if (pointPos <= 0) {
        d.fracDigits = std::string(std::size_t(-pointPos), '0') + digits;
    } else if (pointPos >= static_cast<long long>(digits.size())) {
        d.intDigits = digits + std::string(std::size_t(pointPos) - digits.size(), '0');
    } else {
        d.intDigits = digits.substr(0, std::size_t(pointPos));
        d.fracDigits = digits.substr(std::size_t(pointPos));
    }
    *out = d;
    return true;
}

bool parseNumberFormat(const QByteArray &format, NumberFormat *out)
{
    NumberFormat f;
    qsizetype i = 0;
    const qsizetype n = format.size();
    if (n >= 2 && (format.at(0) == 'F' || format.at(0) == 'f')
        && (format.at(1) == 'M' || format.at(1) == 'm')) {
        f.fillMode = true;
        i = 2;
    }
    while (i < n && (format.at(i) == '0' || format.at(i) == '9'))
        f.intElements += format.at(i++);
    if (i < n && (format.at(i) == '.' || format.at(i) == 'D' || format.at(i) == 'd')) {
        f.point = true;
        ++i;
        while (i < n && (format.at(i) == '0' || format.at(i) == '9'))
            f.decElements += format.at(i++);
    }
    if (i != n || f.intElements.size() + f.decElements.size() == 0)
        return false;
    *out = f;
    return true;
}

// Rounds half away from zero to `places` decimals (magnitudes, so the sign does not matter).
void roundTo(Decimal *d, std::size_t places)
{
    if (d->fracDigits.size() <= places) {
        d->fracDigits.resize(places, '0');
        return;
    }
    const bool up = d->fracDigits[places] >= '5';
    d->fracDigits.resize(places);
    if (!up)
        return;
    std::string all = d->intDigits + d->fracDigits;
    std::size_t k = all.size();
    while (k > 0 && all[k - 1] == '9')
        all[--k] = '0';
    if (k == 0)
        all.insert(all.begin(), '1');
    else
        ++all[k - 1];
    const std::size_t intSize = all.size() - places;
    d->intDigits = all.substr(0, intSize);
    d->fracDigits = all.substr(intSize);
    std::size_t lead = 0;
    while (lead < d->intDigits.size() && d->intDigits[lead] == '0')
        ++lead;
    d->intDigits.erase(0, lead);
}

QByteArray formatDecimal(Decimal d, const NumberFormat &f)
{
    const QByteArray overflow(f.width() + 1, '#');
    if (d.huge)
        return overflow;
    roundTo(&d, f.decElements.size());
    if (d.intDigits.size() > f.intElements.size())
        return overflow;
    if (d.intDigits.empty() && d.fracDigits.find_first_not_of('0') == std::string::npos)
        d.negative = false; // -0.4 rounds to a zero without sign

    const std::size_t n = f.intElements.size();
    // Digits show from the first significant one, or from the first '0' element.
    const std::size_t firstZero = std::min(f.intElements.find('0'), n);
    const std::size_t start = std::min(n - d.intDigits.size(), firstZero);
    std::string intOut(n - start, '0');
    intOut.replace(intOut.size() - d.intDigits.size(), d.intDigits.size(), d.intDigits);

    std::string decOut = d.fracDigits;
    if (f.fillMode) {
        const std::size_t lastZero = f.decElements.rfind('0');
        const std::size_t keep = lastZero == std::string::npos ? 0 : lastZero + 1;
        while (decOut.size() > keep && decOut.back() == '0')
            decOut.pop_back();
    }
    if (intOut.empty() && decOut.empty())
        intOut = "0";

    std::string body = intOut;
    if (f.point)
        body += '.';
    body += decOut;

    std::string result;
    if (f.fillMode) {
        if (d.negative)
            result += '-';
    } else {
        result.assign(n > intOut.size() ? n - intOut.size() : 0, ' ');
        result += d.negative ? '-' : ' ';
    }
    result += body;
    return QByteArray::fromStdString(result);
}

QByteArray numeralOf(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::scientific);
    return QByteArray(buffer, int(r.ptr - buffer));
}

int daysInMonth(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads between minDigits and maxDigits ASCII digits at *pos.
bool readField(const QByteArray &text, qsizetype *pos, int minDigits, int maxDigits, int *value)
{
    int count = 0;
    int v = 0;
    while (*pos < text.size() && count < maxDigits && isDigit(text.at(*pos))) {
        v = v * 10 + (text.at(*pos) - '0');
        ++*pos;
        ++count;
    }
    *value = v;
    return count >= minDigits;
}

bool expect(const QByteArray &text, qsizetype *pos, char c)
{
    if (*pos < text.size() && text.at(*pos) == c) {
        ++*pos;
        return true;
    }
    return false;
}

QByteArray sqlText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QByteArray(text, sqlite3_value_bytes(value)) : QByteArray();
}

void resultError(sqlite3_context *context, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

void sqlToDate(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QByteArray result;
    QString error;
    if (!SqliteFunctions::toDate(sqlText(argv[0]), sqlText(argv[1]), &result, &error)) {
        resultError(context, error);
        return;
    }
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void sqlToChar(sqlite3_context *context, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray format = sqlText(argv[1]);
    QByteArray numeral;
    switch (type) {
    case SQLITE_INTEGER:
        numeral = QByteArray::number(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[0]);
        if (std::isnan(v)) {
            resultError(context, QStringLiteral("to_char: значение не является числом (NaN)"));
            return;
        }
        if (std::isinf(v)) {
            NumberFormat f;
            if (parseNumberFormat(format, &f)) {
                const QByteArray overflow(f.width() + 1, '#');
                sqlite3_result_text(context, overflow.constData(), int(overflow.size()),
                                    SQLITE_TRANSIENT);
                return;
            }
            numeral = "0"; // let the format error below speak
        } else {
            numeral = numeralOf(v);
        }
        break;
    }
    case SQLITE_TEXT:
        numeral = sqlText(argv[0]);
        break;
    default:
        resultError(context, QStringLiteral("to_char: двоичное значение не является числом"));
        return;
    }
    QByteArray result;
    QString error;
    if (!SqliteFunctions::toChar(numeral, format, &result, &error)) {
        resultError(context, error);
        return;
    }
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void sqlFloor(sqlite3_context *context, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(context, std::floor(sqlite3_value_double(argv[0])));
        return;
    case SQLITE_TEXT: {
        const QByteArray text = trimmedBlanks(sqlText(argv[0]));
        Decimal d;
        if (!parseNumeral(text, &d)) {
            resultError(context, QStringLiteral("floor: %1 не является числом").arg(quoted(text)));
            return;
        }
        bool isInteger = false;
        const qlonglong asInteger = text.toLongLong(&isInteger);
        if (isInteger)
            sqlite3_result_int64(context, asInteger);
        else
            sqlite3_result_double(context, std::floor(text.toDouble()));
        return;
    }
    default:
        resultError(context, QStringLiteral("floor: двоичное значение не является числом"));
        return;
    }
}

} // namespace

namespace SqliteFunctions {

bool toDate(const QByteArray &text, const QByteArray &format, QByteArray *result,
            QString *error)
{
    const QByteArray upper = format.toUpper();
    const bool withTime = upper == "DD.MM.YYYY HH24:MI:SS";
    if (!withTime && upper != "DD.MM.YYYY") {
        if (error)
            *error = QStringLiteral("to_date: формат %1 не поддерживается "
                                    "(поддерживаются 'DD.MM.YYYY' и 'DD.MM.YYYY HH24:MI:SS')")
                         .arg(quoted(format));
        return false;
    }
    const QByteArray s = trimmedBlanks(text);
    qsizetype pos = 0;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    bool ok = readField(s, &pos, 1, 2, &day) && expect(s, &pos, '.')
              && readField(s, &pos, 1, 2, &month) && expect(s, &pos, '.')
              && readField(s, &pos, 4, 4, &year);
    // Like Oracle: the time may follow the year without a blank, or be left out (midnight).
    if (ok && withTime && pos < s.size()) {
        while (pos < s.size() && isBlank(s.at(pos)))
            ++pos;
        ok = readField(s, &pos, 1, 2, &hour) && expect(s, &pos, ':')
             && readField(s, &pos, 1, 2, &minute) && expect(s, &pos, ':')
             && readField(s, &pos, 1, 2, &second);
    }
    ok = ok && pos == s.size() && year >= 1 && month >= 1 && month <= 12 && day >= 1
         && day <= daysInMonth(month, year) && hour <= 23 && minute <= 59 && second <= 59;
    if (!ok) {
        if (error)
            *error = QStringLiteral("to_date: текст %1 не является датой в формате %2")
                         .arg(quoted(text), quoted(format));
        return false;
    }
    char buffer[32];
    // Midnight is the day alone, so that it is no later than a stored day or day-at-midnight.
    if (hour == 0 && minute == 0 && second == 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                      hour, minute, second);
    *result = QByteArray(buffer);
    return true;
}

bool toChar(const QByteArray &number, const QByteArray &format, QByteArray *result,
            QString *error)
{
    NumberFormat f;
    if (!parseNumberFormat(format, &f)) {
        if (error)
            *error = QStringLiteral("to_char: числовой формат %1 не поддерживается")
                         .arg(quoted(format));
        return false;
    }
    Decimal d;
    if (!parseNumeral(number, &d)) {
        if (error)
            *error = QStringLiteral("to_char: %1 не является числом").arg(quoted(number));
        return false;
    }
    *result = formatDecimal(d, f);
    return true;
}

bool registerAll(sqlite3 *db, QString *error)
{
    if (!db) {
        if (error)
            *error = QStringLiteral("Нет открытого соединения SQLite");
        return false;
    }
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    flags |= SQLITE_INNOCUOUS;
#endif
    struct Function
    {
        const char *name;
        int args;
        void (*call)(sqlite3_context *, int, sqlite3_value **);
    };
    const Function functions[] = {
        {"to_date", 2, sqlToDate},
        {"to_char", 2, sqlToChar},
        {"floor", 1, sqlFloor},
    };
    for (const Function &fn : functions) {
        const int rc = sqlite3_create_function_v2(db, fn.name, fn.args, flags, nullptr, fn.call,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("Не удалось зарегистрировать функцию %1: %2")
                             .arg(QLatin1String(fn.name), QString::fromUtf8(sqlite3_errstr(rc)));
            return false;
        }
    }
    return true;
}

} // namespace SqliteFunctions
