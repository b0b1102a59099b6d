// The evaluator's part of the test fixtures, without a shell (the evaluator sits below it):
// values built by hand, a resolver with named tables, number items and ports, and one-call
// evaluation.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/number/qorNumber.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/ExEval.h"

namespace qor::test {

// A column vector (a scalar for one value).
inline qorNumber Vec(std::initializer_list<double> values)
{
    qorNumber v;
    std::vector<double> data(values);
    v.SetVector(data.data(), static_cast<int>(data.size()));
    return v;
}

// A column vector of the values of v.
inline qorNumber Column(const std::vector<double>& values)
{
    qorNumber v;
    v.SetVector(values.data(), static_cast<int>(values.size()));
    return v;
}

// A rows x cols matrix from its rows, written as one reads them.
inline qorNumber Mat(int rows, int cols, std::initializer_list<double> byRows)
{
    qorNumber m(rows, cols);
    std::vector<double> data(byRows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            *m.GetElementPtr(i, j) = data[static_cast<std::size_t>(i) * cols + j];
    return m;
}

// Frees blocks of n doubles that hold 7777: heap memory a value gets next may be one of
// them, so an element a built-in never writes is less likely to read as a lucky zero.
inline void LeaveStaleDoubles(std::size_t n, int blocks = 64)
{
    std::vector<std::unique_ptr<double[]>> held;
    for (int b = 0; b < blocks; ++b) {
        held.emplace_back(new double[n]);
        volatile double* e = held.back().get();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = 7777;
    }
}

inline std::vector<double> Elements(const qorNumber& v)
{
    std::vector<double> out;
    for (int j = 0; j < v.GetCols(); ++j)
        for (int i = 0; i < v.GetRows(); ++i)
            out.push_back(v.GetValue(i, j));
    return out;
}

// What the shell would resolve: TABLE items, number items and ports by exact name.
class FakeResolver : public CEvalNameResolver {
public:
    struct Table {
        qorNumber value; // the numeric cells; empty for a table without numbers
        int replaced = 0; // write-backs received
    };

    std::map<std::wstring, std::unique_ptr<Table>> tables;
    std::map<std::wstring, qorNumber> numbers;
    std::map<std::wstring, qorNumber> ports;
    int replaceFailure = 0; // the code ReplaceTable returns when not 0
    enum class Throw { none, badAlloc, accessError, unnamed } throwOnLookup = Throw::none;

    Table& AddTable(const std::wstring& name, qorNumber value)
    {
        auto& slot = tables[name];
        slot = std::make_unique<Table>();
        slot->value = std::move(value);
        return *slot;
    }

    bool FindTable(std::wstring_view name, qorNumber& value, EvalSource& source) override
    {
        switch (throwOnLookup) {
        case Throw::badAlloc:
            throw std::bad_alloc();
        case Throw::accessError:
            throw qorNumberAccessError(L"qorNumber: row index out of bounds");
        case Throw::unnamed:
            throw 42;
        case Throw::none:
            break;
        }
        auto it = tables.find(std::wstring(name));
        if (it == tables.end())
            return false;
        value = it->second->value;
        source = it->second.get();
        return true;
    }

    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override
    {
        auto it = numbers.find(std::wstring(name));
        if (it == numbers.end())
            return false;
        value = &it->second;
        return true;
    }

    bool ReadPort(std::wstring_view name, qorNumber& value) override
    {
        auto it = ports.find(std::wstring(name));
        if (it == ports.end() || !it->second.IsValid())
            return false;
        value = it->second;
        return true;
    }

    int ReplaceTable(EvalSource source, const qorNumber& value) override
    {
        if (replaceFailure)
            return replaceFailure;
        auto* table = static_cast<Table*>(source);
        table->value = value;
        ++table->replaced;
        return 0;
    }
};

struct Outcome {
    bool ok = false;
    int error = 0;
    qorNumber value;
    std::wstring detail;
};

inline Outcome Evaluate(const std::wstring& text, CEvalNameResolver* resolver = nullptr,
    const CBuiltinTable& builtins = CBuiltinTable::Standard())
{
    CExEval eval(resolver, builtins);
    eval.SetExpression(text);
    Outcome out;
    out.ok = eval.Evaluate();
    out.error = eval.GetError();
    out.detail = eval.GetErrorDetail();
    if (const qorNumber* result = eval.GetResult())
        out.value = *result;
    return out;
}

// The scalar an expression gives; NaN when it fails or is no scalar.
inline double Scalar(const std::wstring& text, CEvalNameResolver* resolver = nullptr)
{
    Outcome out = Evaluate(text, resolver);
    return out.ok && out.value.IsScalar() ? out.value.GetValue(0, 0)
                                          : std::numeric_limits<double>::quiet_NaN();
}

} // namespace qor::test
