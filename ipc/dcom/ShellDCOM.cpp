/*
 * Carries an item's method calls and named values to another program's server on the D-Bus session
 * bus. The constructor derives the server's address from its identifier, starts the service if
 * needed and keeps a server record if it is registered; without that record all requests return
 * false. InvokeMethod converts texts to the parameter types found by introspection, while the Set
 * methods wrap their value in a variant. GetData passes the reply through Decode, which reduces it
 * to a text, a number, a vector or a matrix stored column by column. Calls block until the server
 * answers or the call fails.
 */
#include "ipc/dcom/ShellDCOM.h"

#include <cmath>
#include <limits>
#include <mutex>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QXmlStreamReader>

#include "base/number/SimpleEval.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

using DoubleList = QList<double>;
using DoubleMatrix = QList<QList<double>>;

constexpr const char* kSetSymbol = "SetSymbol";
constexpr const char* kGetSymbol = "GetSymbol";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";

void RegisterBusTypes()
{
    // Qt D-Bus can send these list types only after they are registered, so the constructor does
    // this before any call. The flag limits it to once per process, however many items are
    // created.
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<DoubleList>();
        qDBusRegisterMetaType<DoubleMatrix>();
    });
}

bool IsElementStart(wchar_t c)
{
    // Digits are left out because an element of a bus name may not begin with one; IsElementChar
    // adds them for the later positions.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L'-';
}

bool IsElementChar(wchar_t c)
{
    return IsElementStart(c) || (c >= L'0' && c <= L'9');
}

void ShowFailure(const std::wstring& text)
{
    AskUser(text, L"QOr", PromptButtons::Ok, PromptIcon::Error);
}

bool IsNumericSignature(const QString& signature)
{
    // The size test comes first: it rejects containers such as "ad", and for an empty signature it
    // keeps front() from being reached.
    return signature.size() == 1 && QStringLiteral("ynqiuxtd").contains(signature.front());
}

// A number held by a basic value: every numeric type (not texts or booleans).
bool NumberOf(const QVariant& value, double& number)
{
    QVariant inner = value;
    // Elements of an array of variants arrive wrapped, so one layer is removed before the type is
    // looked at.
    if (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    switch (inner.userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        number = inner.toDouble();
        return true;
    default:
        return false;
    }
}

// The numbers of an array of numbers or of variants holding numbers.
bool ReadNumberArray(const QDBusArgument& argument, std::vector<double>& numbers)
{
    // The signature is checked before the array is opened: "ad" has the element "d" and "av" the
    // element "v", while "aad" has "ad" and is refused.
    const QString signature = argument.currentSignature();
    if (signature.size() < 2 || signature.front() != QLatin1Char('a'))
        return false;
    const QString element = signature.mid(1);
    if (!IsNumericSignature(element) && element != QLatin1String("v"))
        return false;
    argument.beginArray();
    bool ok = true;
    while (!argument.atEnd()) {
        double number = 0;
        const QVariant item = argument.asVariant();
        // After the first element that is not a number the loop still reads on, so that the
        // argument stands at the array's end for endArray(). The zeros added meanwhile do not
        // matter, since callers discard the numbers on false.
        if (ok && !NumberOf(item, number))
            ok = false;
        numbers.push_back(number);
    }
    argument.endArray();
    return ok;
}

// An array of arrays of numbers: one column per inner array, all of one length.
bool ReadNumberMatrix(const QDBusArgument& argument, SDcomValue& value)
{
    argument.beginArray();
    bool ok = true;
    // A row count of -1 means that no column has been read yet; the first column sets the length
    // that the others must have.
    int rows = -1, columns = 0;
    while (!argument.atEnd()) {
        const QVariant item = argument.asVariant();
        std::vector<double> column;
        QVariant inner = item;
        if (inner.userType() == qMetaTypeId<QDBusVariant>())
            inner = inner.value<QDBusVariant>().variant();
        // Once ok is false the first test short-circuits, and the remaining items are just read
        // past. The length test refuses ragged input such as [[1,2],[3]].
        if (!ok || inner.userType() != qMetaTypeId<QDBusArgument>()
            || !ReadNumberArray(inner.value<QDBusArgument>(), column)
            || (rows >= 0 && static_cast<int>(column.size()) != rows)) {
            ok = false;
            continue;
        }
        rows = static_cast<int>(column.size());
        // [[1,2,3],[4,5,6]] gives 2 columns of 3 rows and the numbers 1 to 6 in order, so column
        // c, row r is at c * rows + r.
        value.numbers.insert(value.numbers.end(), column.begin(), column.end());
        ++columns;
    }
    argument.endArray();
    // An empty outer array is refused, since it tells nothing about the shape. [[]] passes as one
    // column with 0 rows, so users of the value must cope with zero rows.
    if (!ok || columns == 0)
        return false;
    value.kind = DCOM_MATRIX;
    value.columns = columns;
    value.rows = rows;
    return true;
}

bool Decode(const QVariant& result, SDcomValue& value)
{
    // A variant is unwrapped by recursion, so the tests below see the innermost value however
    // deeply it is nested.
    if (result.userType() == qMetaTypeId<QDBusVariant>())
        return Decode(result.value<QDBusVariant>().variant(), value);
    if (result.userType() == QMetaType::QString) {
        value.kind = DCOM_TEXT;
        value.rows = 1;
        value.text = result.toString().toStdWString();
        return true;
    }
    if (result.userType() == QMetaType::Double) {
        value.kind = DCOM_NUMBER;
        value.rows = 1;
        value.numbers.assign(1, result.toDouble());
        return true;
    }
    if (result.userType() == qMetaTypeId<DoubleList>()) {
        const DoubleList list = result.value<DoubleList>();
        value.kind = DCOM_VECTOR;
        value.rows = static_cast<int>(list.size());
        value.numbers.assign(list.begin(), list.end());
        return true;
    }
    if (result.userType() != qMetaTypeId<QDBusArgument>())
        return false;
    const QDBusArgument argument = result.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    if (signature.startsWith(QLatin1String("aa")) || signature.startsWith(QLatin1String("av"))) {
        // An array of variants may hold numbers (a vector) or arrays (a matrix).
        SDcomValue matrix;
        if (signature.startsWith(QLatin1String("aa"))) {
            // The matrix is built in a local value and moved out on success, so a half-read one
            // does not reach the caller.
            if (!ReadNumberMatrix(argument, matrix))
                return false;
            value = std::move(matrix);
            return true;
        }
    }
    std::vector<double> numbers;
    // ReadNumberArray checks the signature itself, so arrays of other things, such as structures,
    // fail here.
    if (!ReadNumberArray(argument, numbers))
        return false;
    value.kind = DCOM_VECTOR;
    value.rows = static_cast<int>(numbers.size());
    value.numbers = std::move(numbers);
    return true;
}

// A text converted to the bus type of a parameter; false when it does not convert.
bool ArgumentOf(const std::wstring& text, const QString& type, QVariant& argument)
{
    if (type == QLatin1String("s")) {
        argument = QString::fromStdWString(text);
        return true;
    }
    if (type == QLatin1String("v")) {
        // A variant parameter names no inner type, so the text is sent as a string even if it
        // looks like a number.
        argument = QVariant::fromValue(QDBusVariant(QString::fromStdWString(text)));
        return true;
    }
    double number = 0;
    if (!IsNumericSignature(type) && type != QLatin1String("b"))
        return false;
    // Infinity and NaN are refused for every numeric type, "d" included.
    if (!EvaluateDouble(text, number) || !std::isfinite(number))
        return false;
    const QChar t = type.front();
    if (t == QLatin1Char('d')) {
        argument = number;
        return true;
    }
    // Fractions are refused, not rounded: 2.5 converts for "d" but fails for "i".
    if (number != std::trunc(number))
        return false;
    struct SRange {
        char type;
        double low, high;
    };
    // The bounds are compared as doubles before the casts below, because casting an out-of-range
    // double to an integer is undefined. The upper bounds of "x" and "t" are the largest doubles
    // below 2^63 and 2^64; the exact integer maxima would round up to those powers and let them
    // through.
    constexpr SRange kRanges[] = {
        { 'y', 0, 255 },
        { 'n', -32768, 32767 },
        { 'q', 0, 65535 },
        { 'i', -2147483648.0, 2147483647.0 },
        { 'u', 0, 4294967295.0 },
        { 'x', -9.2233720368547758e18, 9.2233720368547748e18 },
        { 't', 0, 1.8446744073709550e19 },
        { 'b', 0, 1 },
    };
    for (const SRange& range : kRanges) {
        if (t != QLatin1Char(range.type))
            continue;
        // 300 for "y" fails here instead of wrapping to 44, and "b" accepts just 0 and 1.
        if (number < range.low || number > range.high)
            return false;
        switch (range.type) {
        case 'y':
            argument = QVariant::fromValue(static_cast<uchar>(number));
            break;
        case 'n':
            argument = QVariant::fromValue(static_cast<short>(number));
            break;
        case 'q':
            argument = QVariant::fromValue(static_cast<ushort>(number));
            break;
        case 'i':
            argument = static_cast<int>(number);
            break;
        case 'u':
            argument = static_cast<uint>(number);
            break;
        case 'x':
            argument = static_cast<qlonglong>(number);
            break;
        case 't':
            argument = static_cast<qulonglong>(number);
            break;
        default:
            argument = number != 0;
            break;
        }
        return true;
    }
    return false;
}

} // namespace

bool DcomAddressOf(
    const std::wstring& progId, std::string& busName, std::string& path, std::string& interfaceName)
{
    // 255 is the longest name that D-Bus allows.
    if (progId.empty() || progId.size() > 255)
        return false;
    int elements = 0;
    std::size_t start = 0;
    // The "<=" gives a trailing dot one more round: for "Abc.Def." start reaches 8, the length,
    // dot equals start, and the empty element is refused. That test must come before progId[start]
    // is read.
    while (start <= progId.size()) {
        const std::size_t dot = std::min(progId.find(L'.', start), progId.size());
        if (dot == start || !IsElementStart(progId[start]))
            return false;
        for (std::size_t i = start; i < dot; ++i) {
            if (!IsElementChar(progId[i]))
                return false;
        }
        ++elements;
        start = dot + 1;
    }
    // A bus name needs at least two elements, so "Abc" alone is refused.
    if (elements < 2)
        return false;
    busName = QString::fromStdWString(progId).toStdString();
    interfaceName = busName;
    // "Abc.Def-x" keeps its spelling as the bus name, while its path becomes "/Abc/Def_x".
    path = "/" + busName;
    for (char& c : path) {
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_'; // object paths know no "-"
    }
    return true;
}

// Address of a running server together with its introspection text. The constructor fills the
// members by position, so their order matters.
struct CShellDCOM::SServer {
    QDBusConnection connection;
    QString service, path, interfaceName;
    bool introspected = false;
    QString xml;

    QDBusMessage Call(const QString& method, const QVariantList& arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, method);
        call.setArguments(arguments);
        // Waits for the reply. An error or a timeout comes back as a message of another type,
        // which is why callers compare the type with ReplyMessage.
        return connection.call(call, QDBus::Block);
    }

    // The in-parameter types of the method as the server's introspection declares them, in
    // declaration order; false when the interface does not declare it.
    bool FindMethod(const QString& method, QStringList& types)
    {
        if (!introspected) {
            // Set before the call, so a server that cannot be introspected is asked once and not
            // again for each method. xml then stays empty and no method is found.
            introspected = true;
            const QDBusMessage reply
                = connection.call(QDBusMessage::createMethodCall(service, path,
                                      QString::fromLatin1(kIntrospectable), QStringLiteral("Introspect")),
                    QDBus::Block);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                xml = reply.arguments().front().toString();
        }
        // The text is parsed anew for each lookup; just the bus call is saved.
        QXmlStreamReader reader(xml);
        bool inInterface = false, inMethod = false, found = false;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto name = reader.name();
                const auto attributes = reader.attributes();
                // Entering an interface decides whether its methods count, so a method of the same
                // name in another interface is passed over. Of several declarations in the right
                // interface the first is used, as found then blocks the rest. An argument without
                // a direction counts as an in-parameter, which is the default for methods.
                if (name == QLatin1String("interface"))
                    inInterface = attributes.value(QLatin1String("name")) == interfaceName;
                else if (inInterface && !found && name == QLatin1String("method")
                    && attributes.value(QLatin1String("name")) == method)
                    inMethod = found = true;
                else if (inMethod && name == QLatin1String("arg")
                    && attributes.value(QLatin1String("direction")) != QLatin1String("out"))
                    types.append(attributes.value(QLatin1String("type")).toString());
            } else if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == QLatin1String("method"))
                    inMethod = false;
                else if (reader.name() == QLatin1String("interface"))
                    inInterface = false;
            }
        }
        // Text that is empty or breaks off raises a reader error and so gives false, though types
        // may already hold entries.
        return found && !reader.hasError();
    }
};

CShellDCOM::CShellDCOM(CItemOwner* shell, const std::wstring& progId)
    : CShellItem(shell)
    , m_progId(progId)
{
    // A constructor cannot return failure, so each problem is shown to the user and leaves
    // m_server null. Callers learn of it through HasServer or from requests that return false.
    RegisterBusTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        ShowFailure(L"Error initializing COM library");
        return;
    }
    std::string busName, path, interfaceName;
    bool found = DcomAddressOf(progId, busName, path, interfaceName);
    if (found) {
        const QString service = QString::fromStdString(busName);
        QDBusConnectionInterface* daemon = bus.interface();
        // A service that is not running yet is started by the bus daemon; the start is skipped
        // when the name already has an owner.
        found = daemon
            && (daemon->isServiceRegistered(service).value() || daemon->startService(service).isValid());
        // Asked again after a start, because a valid answer to the start request does not by
        // itself prove that the name is owned now.
        found = found && daemon->isServiceRegistered(service).value();
        if (found) {
            m_server = std::unique_ptr<SServer>(new SServer { bus, service, QString::fromStdString(path),
                QString::fromStdString(interfaceName), false, QString() });
        }
    }
    if (!found)
        ShowFailure(FormatW(L"Error creating ShellDCOM %s", progId.c_str()));
}

CShellDCOM::~CShellDCOM() = default;

std::wstring CShellDCOM::Describe() const
{
    return FormatW(L"CShellDCOM %p, usage count %d", static_cast<const void*>(this), GetShareCount());
}

bool CShellDCOM::HasServer() const
{
    return m_server != nullptr;
}

bool CShellDCOM::InvokeMethod(const std::wstring& method, std::span<const std::wstring> arguments)
{
    if (!m_server || method.empty())
        return false;
    const QString name = QString::fromStdWString(method);
    QStringList types;
    // The result is not needed: a method that was not found leaves types empty, and its parameters
    // then go out as strings, as do arguments beyond the declared ones.
    m_server->FindMethod(name, types);
    const int count = static_cast<int>(arguments.size());
    QVariantList list;
    for (int p = 0; p < count; ++p) {
        // Parameter p receives the text count - 1 - p.
        const QString type = p < types.size() ? types[p] : QStringLiteral("s");
        QVariant argument;
        // For parameters declared "s" and "d", the words 2.5 and abc give "abc" for p = 0 and 2.5
        // for p = 1. One text that does not convert gives up the whole call before anything is
        // sent.
        if (!ArgumentOf(arguments[static_cast<std::size_t>(count - 1 - p)], type, argument))
            return false;
        list.append(argument);
    }
    // Success means that the server replied; a value returned by the method is ignored.
    return m_server->Call(name, list).type() == QDBusMessage::ReplyMessage;
}

namespace {

QVariantList SymbolArguments(const std::wstring& symbol, const QVariant& value)
{
    // The value is wrapped in a variant, so one SetSymbol signature serves texts, numbers, vectors
    // and matrices.
    return { QString::fromStdWString(symbol), QVariant::fromValue(QDBusVariant(value)) };
}

} // namespace

bool CShellDCOM::SetText(const std::wstring& symbol, const std::wstring& text)
{
    return m_server
        && m_server
               ->Call(QString::fromLatin1(kSetSymbol), SymbolArguments(symbol, QString::fromStdWString(text)))
               .type()
        == QDBusMessage::ReplyMessage;
}

bool CShellDCOM::SetNumber(const std::wstring& symbol, double value)
{
    return m_server
        && m_server->Call(QString::fromLatin1(kSetSymbol), SymbolArguments(symbol, value)).type()
        == QDBusMessage::ReplyMessage;
}

bool CShellDCOM::SetVector(const std::wstring& symbol, const double* values, int n)
{
    // A null pointer is allowed for n = 0 and sends an empty list.
    if (!m_server || n < 0 || (n > 0 && !values))
        return false;
    const DoubleList list(values, values + n);
    return m_server->Call(QString::fromLatin1(kSetSymbol), SymbolArguments(symbol, QVariant::fromValue(list)))
               .type()
        == QDBusMessage::ReplyMessage;
}

bool CShellDCOM::SetMatrix(
    const std::wstring& symbol, const double* const* columns, int columnCount, int rows)
{
    if (!m_server || columnCount < 0 || rows < 0)
        return false;
    DoubleMatrix matrix;
    matrix.reserve(columnCount);
    // columns must hold columnCount pointers to at least rows numbers each; nothing here can check
    // that. Each column becomes one inner list, the same layout ReadNumberMatrix expects in
    // replies.
    for (int c = 0; c < columnCount; ++c)
        matrix.append(DoubleList(columns[c], columns[c] + rows));
    return m_server
               ->Call(QString::fromLatin1(kSetSymbol), SymbolArguments(symbol, QVariant::fromValue(matrix)))
               .type()
        == QDBusMessage::ReplyMessage;
}

bool CShellDCOM::GetData(const std::wstring& symbol, SDcomValue& value)
{
    // Cleared first, so that a failed read does not leave the result of an earlier one in value.
    value = SDcomValue {};
    if (!m_server)
        return false;
    const QDBusMessage reply
        = m_server->Call(QString::fromLatin1(kGetSymbol), { QString::fromStdWString(symbol) });
    // A reply without arguments counts as a failure, and front() must not be called on an empty
    // list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    if (!Decode(reply.arguments().front(), value)) {
        value = SDcomValue {};
        return false;
    }
    return true;
}

} // namespace qor
