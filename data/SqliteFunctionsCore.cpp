// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqliteFunctionsCore.h"

#ifdef ATS_SQLITE_EXTENSION
#include <sqlite3ext.h>
// Gives SQLite connections to_date, to_char and floor, written without Qt. For each call SQLite
// enters one of the sql… callbacks, which settles NULLs and value types; the two conversions then
// go through the public toDate and toChar, whose error text becomes the SQL error. In to_char a
// number stays a string of decimal digits from parseNumeral through rounding to layout, so no
// binary arithmetic alters its digits. The quoting function travels as the user data that
// registerAll attaches to each function, so it must outlive the registrations.
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ATS_CLEAR_UPPER_VECTORS 1
#endif

namespace {

using SqliteFunctionsCore::Quote;

#ifdef ATS_CLEAR_UPPER_VECTORS
// Qt 6.4's qHash of keys shorter than 16 bytes runs 256-bit code on processors with VAES and
// AVX-512 and returns without vzeroupper, so after any Qt call that hashes a short string
// (QSqlDatabase::drivers() among them) the upper halves of the vector registers stay in use, and
// the program's statements start in that state where a plain process does not. On processors
// that charge for it, the legacy-SSE instructions of SQLite's loop (its integer-to-double
// conversions, glibc's copies of sorter records) then run slower: the day-by-day reports took
// 1.5 times as long in the program as the same statement in a plain process. SQLite calls these
// functions as a statement starts (the period's bounds) and on its rows, so each clears the
// upper halves as it returns. vzeroupper needs AVX: decided once at start-up.
__attribute__((target("avx"))) void clearUpperVectors()
{
    _mm256_zeroupper();
}

// A static initialiser can run before the runtime has filled in the processor data that
// __builtin_cpu_supports reads, hence the explicit init call first.
const bool g_hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

struct ClearUpperVectorsOnExit
{
    // The callbacks declare this object first, so it is destroyed last, after their strings,
    // whichever return they take.
    ~ClearUpperVectorsOnExit()
    {
        if (g_hasAvx)
            clearUpperVectors();
    }
};
#else
struct ClearUpperVectorsOnExit
{
};
#endif

// A number as a decimal numeral: |value| = intDigits.fracDigits, no leading zeros in intDigits.
struct Decimal
{
    bool negative = false;
    bool huge = false; // more integer digits than any format can hold
    // Empty for a magnitude below 1: 0.05 is held as "" and "05".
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

    // The printed width without the place for the sign: 999.99 gives 3 + 2 + 1 = 6.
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

std::string_view trimmedBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string upperAscii(std::string_view text)
{
    std::string s(text);
    for (char &c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return s;
}

// Reads Oracle's numeral syntax: [+-] digits [. digits] [e [+-] digits], blanks around it.
bool parseNumeral(std::string_view raw, Decimal *out)
{
    const std::string_view text = trimmedBlanks(raw);
    std::size_t i = 0;
    const std::size_t n = text.size();
    Decimal d;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    long long pointPos = 0;
    bool anyDigit = false;
    while (i < n && isDigit(text[i])) {
        digits += text[i++];
        anyDigit = true;
    }
    // From here the value is 0.digits times ten to the power pointPos, so an exponent only has to
    // move pointPos. For 12.5e1 the digits are 125 and pointPos goes from 2 to 3, which makes 125.
    pointPos = static_cast<long long>(digits.size());
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            digits += text[i++];
            anyDigit = true;
        }
    }
    // "5." and ".5" pass; a lone sign or point does not.
    if (!anyDigit)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '-' || text[i] == '+')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i >= n || !isDigit(text[i]))
            return false;
        long long exponent = 0;
        while (i < n && isDigit(text[i])) {
            // Stops the exponent from growing past seven digits, so it cannot overflow; the digits
            // after that are still consumed, or the check for leftover text would fail.
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[i] - '0');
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
    // Each zero dropped in front moves the point by one: 0012 goes from pointPos 4 to 2 with the
    // digits 12.
    pointPos -= static_cast<long long>(lead);
    // Settled before the size tests, so that 0e5000 is zero and not huge. "-0" keeps its sign
    // here; formatDecimal drops it.
    if (digits.empty()) {
        *out = d; // zero
        return true;
    }
    // Also bounds the zero padding below: 1e900000 is marked huge instead of being written out.
    const long long limit = 1000; // far beyond any format's width
    if (pointPos > limit) {
        d.huge = true;
    } else if (pointPos < -limit) {
        // So small that every format rounds it to zero.
    } else if (pointPos <= 0) {
        d.fracDigits = std::string(std::size_t(-pointPos), '0') + digits;
    } else if (pointPos >= static_cast<long long>(digits.size())) {
        // 1.5e3 has the digits 15 and pointPos 4, so two zeros are added to make 1500.
        d.intDigits = digits + std::string(std::size_t(pointPos) - digits.size(), '0');
    } else {
        d.intDigits = digits.substr(0, std::size_t(pointPos));
        d.fracDigits = digits.substr(std::size_t(pointPos));
    }
    *out = d;
    return true;
}

// FM counts only at the very start, and 'D' means the same as '.'. Either side of the point may be
// empty, but not both, so "FM." is refused, as is anything left over after the last element.
bool parseNumberFormat(std::string_view format, NumberFormat *out)
{
    NumberFormat f;
    std::size_t i = 0;
    const std::size_t n = format.size();
    if (n >= 2 && (format[0] == 'F' || format[0] == 'f') && (format[1] == 'M' || format[1] == 'm')) {
        f.fillMode = true;
        i = 2;
    }
    while (i < n && (format[i] == '0' || format[i] == '9'))
        f.intElements += format[i++];
    if (i < n && (format[i] == '.' || format[i] == 'D' || format[i] == 'd')) {
        f.point = true;
        ++i;
        while (i < n && (format[i] == '0' || format[i] == '9'))
            f.decElements += format[i++];
    }
    if (i != n || f.intElements.size() + f.decElements.size() == 0)
        return false;
    *out = f;
    return true;
}

// Rounds half away from zero to `places` decimals (magnitudes, so the sign does not matter).
void roundTo(Decimal *d, std::size_t places)
{
    // Padding makes fracDigits exactly `places` long, which formatDecimal relies on when it prints
    // them.
    if (d->fracDigits.size() <= places) {
        d->fracDigits.resize(places, '0');
        return;
    }
    // The first dropped digit decides alone, since an exact half goes up too.
    const bool up = d->fracDigits[places] >= '5';
    d->fracDigits.resize(places);
    if (!up)
        return;
    // Both parts are joined so that a carry can cross the point. 9.96 to one place: 99 turns into
    // 00 and gains a 1 in front, 100, which is split again into 10 and 0.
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

std::string formatDecimal(Decimal d, const NumberFormat &f)
{
    // One longer than the width, for the sign's place, so an overflow fills the same columns as a
    // number printed without FM.
    const std::string overflow(std::size_t(f.width() + 1), '#');
    if (d.huge)
        return overflow;
    // Rounding must come before the size test because it can add a digit: 9.96 in the format 9.9
    // becomes 10.0, no longer fits and prints as ####.
    roundTo(&d, f.decElements.size());
    if (d.intDigits.size() > f.intElements.size())
        return overflow;
    if (d.intDigits.empty() && d.fracDigits.find_first_not_of('0') == std::string::npos)
        d.negative = false; // -0.4 rounds to a zero without sign

    const std::size_t n = f.intElements.size();
    // Digits show from the first significant one, or from the first '0' element.
    const std::size_t firstZero = std::min(f.intElements.find('0'), n);
    // The smaller position wins. For 5 in 9099 the digit alone would start at 3, but the '0'
    // element stands at 1, so three digits are shown: 005. Without a '0' element firstZero is n
    // and only the significant digits count.
    const std::size_t start = std::min(n - d.intDigits.size(), firstZero);
    std::string intOut(n - start, '0');
    intOut.replace(intOut.size() - d.intDigits.size(), d.intDigits.size(), d.intDigits);

    std::string decOut = d.fracDigits;
    if (f.fillMode) {
        // FM drops trailing zeros, but not those up to the last '0' element: in FM990.099 the
        // value 1.5 prints as 1.5 and 2 as 2.0.
        const std::size_t lastZero = f.decElements.rfind('0');
        const std::size_t keep = lastZero == std::string::npos ? 0 : lastZero + 1;
        while (decOut.size() > keep && decOut.back() == '0')
            decOut.pop_back();
    }
    // A zero under '9' elements alone leaves no digits at all; it still has to print one.
    if (intOut.empty() && decOut.empty())
        intOut = "0";

    std::string body = intOut;
    // The point stays even when FM has removed every decimal: 12 in FM999.99 is "12.".
    if (f.point)
        body += '.';
    body += decOut;

    std::string result;
    if (f.fillMode) {
        if (d.negative)
            result += '-';
    } else {
        // The blanks go before the sign, so the sign touches the first digit: -5 in 999 is two
        // blanks and -5, four characters like every result of that format.
        result.assign(n > intOut.size() ? n - intOut.size() : 0, ' ');
        result += d.negative ? '-' : ' ';
    }
    result += body;
    return result;
}

// Without a precision, std::to_chars writes the shortest digits that read back as the same double.
// Rounding therefore works on 2.675 as written and gives 2.68 for two places, although the stored
// binary value lies slightly below. The output does not depend on the locale.
std::string numeralOf(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::scientific);
    return std::string(buffer, std::size_t(r.ptr - buffer));
}

int daysInMonth(int month, int year)
{
    // The month must already be known to be 1 to 12, as it indexes the table.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads between minDigits and maxDigits ASCII digits at *pos.
bool readField(std::string_view text, std::size_t *pos, int minDigits, int maxDigits, int *value)
{
    // Takes no more than maxDigits even if more follow; what is left makes the caller's next step
    // fail. On failure *pos may have moved, so the caller has to give up rather than try again
    // from there.
    int count = 0;
    int v = 0;
    while (*pos < text.size() && count < maxDigits && isDigit(text[*pos])) {
        v = v * 10 + (text[*pos] - '0');
        ++*pos;
        ++count;
    }
    *value = v;
    return count >= minDigits;
}

bool expect(std::string_view text, std::size_t *pos, char c)
{
    if (*pos < text.size() && text[*pos] == c) {
        ++*pos;
        return true;
    }
    return false;
}

// A numeral that parseNumeral accepted, as a whole number when it is one that fits.
bool wholeNumber(std::string_view numeral, sqlite3_int64 *value)
{
    // std::from_chars accepts a minus but not a plus.
    if (!numeral.empty() && numeral.front() == '+')
        numeral.remove_prefix(1);
    const char *end = numeral.data() + numeral.size();
    const auto r = std::from_chars(numeral.data(), end, *value);
    // Fails for "12.0" and "1e3", where reading stops early, and for whole numbers beyond 64 bits;
    // the caller then goes through realNumber.
    return r.ec == std::errc() && r.ptr == end;
}

// A numeral that parseNumeral accepted, as the nearest double; zero when it is beyond the
// range of doubles either way (as QByteArray::toDouble gives it).
double realNumber(std::string_view numeral)
{
    if (!numeral.empty() && numeral.front() == '+')
        numeral.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(numeral.data(), numeral.data() + numeral.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

std::string_view sqlText(sqlite3_value *value)
{
    // The text must be asked for before its size: the call may convert the value, and the size is
    // that of the converted text. The memory belongs to SQLite, so the view must not be kept past
    // the callback.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? std::string_view(text, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

Quote quoteOf(sqlite3_context *context)
{
    return *static_cast<const Quote *>(sqlite3_user_data(context));
}

void resultError(sqlite3_context *context, const std::string &message)
{
    sqlite3_result_error(context, message.data(), int(message.size()));
}

void resultText(sqlite3_context *context, const std::string &text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the string is gone once the callback
    // returns.
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void sqlToDate(sqlite3_context *context, int, sqlite3_value **argv)
{
    [[maybe_unused]] ClearUpperVectorsOnExit clear;
    // Tested before sqlText, which would turn a NULL into an empty text and so into an error
    // instead of a NULL result.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string result;
    std::string error;
    if (!SqliteFunctionsCore::toDate(sqlText(argv[0]), sqlText(argv[1]), &result, &error,
                                     quoteOf(context))) {
        resultError(context, error);
        return;
    }
    resultText(context, result);
}

void sqlToChar(sqlite3_context *context, int, sqlite3_value **argv)
{
    [[maybe_unused]] ClearUpperVectorsOnExit clear;
    // Read before any text is fetched from the value, since a conversion may leave the reported
    // type undefined.
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view format = sqlText(argv[1]);
    std::string numeral;
    switch (type) {
    case SQLITE_INTEGER:
        numeral = std::to_string(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(argv[0]);
        if (std::isnan(v)) {
            resultError(context, "to_char: значение не является числом (NaN)");
            return;
        }
        // Infinity has no digits to parse, so it gets the same row of # as a number too large for
        // the format.
        if (std::isinf(v)) {
            NumberFormat f;
            if (parseNumberFormat(format, &f)) {
                resultText(context, std::string(std::size_t(f.width() + 1), '#'));
                return;
            }
            // Any valid numeral would do: toChar checks the format first and fails there.
            numeral = "0"; // let the format error below speak
        } else {
            numeral = numeralOf(v);
        }
        break;
    }
    case SQLITE_TEXT:
        numeral = std::string(sqlText(argv[0]));
        break;
    default:
        resultError(context, "to_char: двоичное значение не является числом");
        return;
    }
    std::string result;
    std::string error;
    if (!SqliteFunctionsCore::toChar(numeral, format, &result, &error, quoteOf(context))) {
        resultError(context, error);
        return;
    }
    resultText(context, result);
}

void sqlFloor(sqlite3_context *context, int, sqlite3_value **argv)
{
    [[maybe_unused]] ClearUpperVectorsOnExit clear;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        // Passed on as it is; going through a double would lose digits beyond 2^53.
        sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(context, std::floor(sqlite3_value_double(argv[0])));
        return;
    case SQLITE_TEXT: {
        // Trimmed here because std::from_chars does not skip blanks. parseNumeral serves only as
        // the syntax check, and its Decimal is not used.
        const std::string_view text = trimmedBlanks(sqlText(argv[0]));
        Decimal d;
        if (!parseNumeral(text, &d)) {
            resultError(context, "floor: " + quoteOf(context)(text) + " не является числом");
            return;
        }
        sqlite3_int64 asInteger = 0;
        // A text that is a whole number stays an exact integer; others give a double, so '7.9'
        // becomes 7.0 and '-2.5' becomes -3.0.
        if (wholeNumber(text, &asInteger))
            sqlite3_result_int64(context, asInteger);
        else
            sqlite3_result_double(context, std::floor(realNumber(text)));
        return;
    }
    default:
        resultError(context, "floor: двоичное значение не является числом");
        return;
    }
}

} // namespace

namespace SqliteFunctionsCore {

std::string quotePlain(std::string_view text)
{
    const std::size_t shown = 80;
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size() && units < shown) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the UTF-8 sequence; a stray continuation byte counts
        // as one character of its own.
        const std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        i = std::min(text.size(), i + length);
        // Counts as UTF-16 does, where a four-byte character takes two units. The cut falls
        // between characters, so the count may end at 81.
        units += length == 4 ? 2 : 1;
    }
    std::string s = "'";
    s.append(text.substr(0, i));
    if (i < text.size())
        s += "…";
    s += '\'';
    return s;
}

bool toDate(std::string_view text, std::string_view format, std::string *result,
            std::string *error, Quote quote)
{
    // Formats match in either letter case but otherwise exactly, blanks included.
    const std::string upper = upperAscii(format);
    const bool withTime = upper == "DD.MM.YYYY HH24:MI:SS";
    if (!withTime && upper != "DD.MM.YYYY") {
        if (error)
            *error = "to_date: формат " + quote(format)
                     + " не поддерживается (поддерживаются 'DD.MM.YYYY' и 'DD.MM.YYYY HH24:MI:SS')";
        return false;
    }
    const std::string_view s = trimmedBlanks(text);
    std::size_t pos = 0;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The year needs exactly four digits, while day and month may have one: 1.2.2024 is accepted.
    // The && chain keeps the reading order and stops at the first part that does not fit.
    bool ok = readField(s, &pos, 1, 2, &day) && expect(s, &pos, '.')
              && readField(s, &pos, 1, 2, &month) && expect(s, &pos, '.')
              && readField(s, &pos, 4, 4, &year);
    // Like Oracle: the time may follow the year without a blank, or be left out (midnight).
    if (ok && withTime && pos < s.size()) {
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
        // Since the year takes four digits at most, 01.02.202410:30:00 splits correctly into 2024
        // and 10:30:00.
        ok = readField(s, &pos, 1, 2, &hour) && expect(s, &pos, ':')
             && readField(s, &pos, 1, 2, &minute) && expect(s, &pos, ':')
             && readField(s, &pos, 1, 2, &second);
    }
    // The month's range has to be checked before daysInMonth is called. Requiring the end of the
    // text refuses, among others, a time given under the date-only format.
    ok = ok && pos == s.size() && year >= 1 && month >= 1 && month <= 12 && day >= 1
         && day <= daysInMonth(month, year) && hour <= 23 && minute <= 59 && second <= 59;
    if (!ok) {
        if (error)
            *error = "to_date: текст " + quote(text) + " не является датой в формате " + quote(format);
        return false;
    }
    char buffer[32];
    // Midnight is the day alone, so that it is no later than a stored day or day-at-midnight.
    if (hour == 0 && minute == 0 && second == 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                      hour, minute, second);
    *result = buffer;
    return true;
}

bool toChar(std::string_view number, std::string_view format, std::string *result,
            std::string *error, Quote quote)
{
    NumberFormat f;
    // The format is checked before the number; sqlToChar counts on this order for infinite values.
    if (!parseNumberFormat(format, &f)) {
        if (error)
            *error = "to_char: числовой формат " + quote(format) + " не поддерживается";
        return false;
    }
    Decimal d;
    if (!parseNumeral(number, &d)) {
        if (error)
            *error = "to_char: " + quote(number) + " не является числом";
        return false;
    }
    *result = formatDecimal(d, f);
    return true;
}

bool registerAll(sqlite3 *db, const Quote &quote, std::string *error)
{
    if (!db) {
        if (error)
            *error = "Нет открытого соединения SQLite";
        return false;
    }
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
    // evaluate a call with constant arguments once instead of for each row.
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    // Lets views and triggers call the functions even where the connection does not trust its
    // schema.
    flags |= SQLITE_INNOCUOUS;
#endif
    struct Function
    {
        const char *name;
        int args;
        void (*call)(sqlite3_context *, int, sqlite3_value **);
    };
    // With fixed argument counts SQLite itself refuses a call with any other number, so the
    // callbacks index argv without checking.
    const Function functions[] = {
        {"to_date", 2, sqlToDate},
        {"to_char", 2, sqlToChar},
        {"floor", 1, sqlFloor},
    };
    for (const Function &fn : functions) {
        // SQLite stores the address of `quote`, not a copy, and is given no destructor for it: the
        // object must live as long as the connection can call the functions.
        const int rc = sqlite3_create_function_v2(db, fn.name, fn.args, flags,
                                                  const_cast<Quote *>(&quote), fn.call, nullptr,
                                                  nullptr, nullptr);
        // Stops at the first refusal; functions registered before it stay on the connection.
        if (rc != SQLITE_OK) {
            if (error)
                *error = std::string("Не удалось зарегистрировать функцию ") + fn.name + ": "
                         + sqlite3_errstr(rc);
            return false;
        }
    }
    return true;
}

} // namespace SqliteFunctionsCore
