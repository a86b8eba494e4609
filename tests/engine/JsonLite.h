/*
 * Reads JSON into a Value tree by recursive descent. Parser holds only a reference to the text
 * plus a position; value() skips whitespace and dispatches on the next character, recursing for
 * arrays and objects. A single Value struct carries the fields for every kind, and kind says which
 * of them is meaningful. Any malformed input throws std::runtime_error with the byte position, and
 * so do a missing key or an out-of-range index. The text must outlive the Parser; the free parse()
 * meets this by using the parser only within one call.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Just enough JSON to read the reference outputs in tests (no Qt in the engine's tests).
namespace jsonlite {

// The fields that do not belong to the current kind keep their defaults. A string Value therefore
// has number 0 and an empty array.
struct Value
{
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    double number = 0;
    bool boolean = false;
    std::string string;
    std::vector<Value> array;
    std::map<std::string, Value> object;

    // Throws instead of inserting, so a typo in a key fails the test with the key's name.
    const Value &operator[](const std::string &key) const
    {
        const auto it = object.find(key);
        if (it == object.end())
            throw std::runtime_error("missing key " + key);
        return it->second;
    }
    const Value &operator[](size_t i) const { return array.at(i); }
    // Every kind other than Array reports the object's size, so scalars give 0.
    size_t size() const { return kind == Kind::Array ? array.size() : object.size(); }
    bool has(const std::string &key) const { return object.count(key) > 0; }
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    int asInt() const { return static_cast<int>(number); }
    std::vector<int> ints() const
    {
        std::vector<int> out;
        for (const Value &v : array)
            out.push_back(v.asInt());
        return out;
    }
};

class Parser
{
public:
    explicit Parser(const std::string &text)
        : m_s(text)
    {
    }
    // The whole text must be consumed apart from trailing whitespace: for "1 x" the check fails at
    // position 2.
    Value parse()
    {
        Value v = value();
        skip();
        if (m_i != m_s.size())
            fail();
        return v;
    }

private:
    void fail() { throw std::runtime_error("bad JSON at " + std::to_string(m_i)); }
    void skip()
    {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\r' || m_s[m_i] == '\t'))
            ++m_i;
    }
    // Skips whitespace first, so callers can match punctuation without skipping themselves.
    bool eat(char c)
    {
        skip();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Copies characters up to the next unescaped quote. The whitespace skip inside eat lets a key
    // be preceded by spaces.
    std::string str()
    {
        if (!eat('"'))
            fail();
        std::string out;
        while (m_i < m_s.size() && m_s[m_i] != '"') {
            char c = m_s[m_i++];
            if (c == '\\') {
                const char e = m_s.at(m_i++);
                if (e == 'u') {
                    const unsigned cp = static_cast<unsigned>(std::stoul(m_s.substr(m_i, 4), nullptr, 16));
                    m_i += 4;
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    continue;
                }
                // Named escapes map to control characters; any other escaped character, such as a
                // quote, backslash or slash, stands for itself.
                c = e == 'n'   ? '\n'
                    : e == 't' ? '\t'
                    : e == 'r' ? '\r'
                    : e == 'b' ? '\b'
                    : e == 'f' ? '\f'
                               : e;
            }
            out += c;
        }
        // Steps past the closing quote.
        ++m_i;
        return out;
    }
    Value value()
    {
        skip();
        Value v;
        if (m_i >= m_s.size())
            fail();
        const char c = m_s[m_i];
        if (c == '{') {
            ++m_i;
            v.kind = Value::Kind::Object;
            // An empty object returns at once; otherwise the do-while needs at least one key-value
            // pair.
            if (eat('}'))
                return v;
            do {
                skip();
                std::string key = str();
                if (!eat(':'))
                    fail();
                // A repeated key replaces the earlier value, so the last one wins.
                v.object[key] = value();
            } while (eat(','));
            if (!eat('}'))
                fail();
        } else if (c == '[') {
            ++m_i;
            v.kind = Value::Kind::Array;
            // An empty array returns at once; the do-while then reads values as long as a comma
            // follows.
            if (eat(']'))
                return v;
            do
                v.array.push_back(value());
            while (eat(','));
            if (!eat(']'))
                fail();
        } else if (c == '"') {
            v.kind = Value::Kind::String;
            v.string = str();
        } else if (m_s.compare(m_i, 4, "true") == 0) {
            v.kind = Value::Kind::Bool;
            v.boolean = true;
            m_i += 4;
        } else if (m_s.compare(m_i, 5, "false") == 0) {
            v.kind = Value::Kind::Bool;
            m_i += 5;
        } else if (m_s.compare(m_i, 4, "null") == 0) {
            // null needs no field: kind keeps its Null default.
            m_i += 4;
        } else {
            char *end = nullptr;
            v.kind = Value::Kind::Number;
            // A number ends wherever strtod stops. If strtod reads nothing, end equals the start
            // and the parse fails. The NUL from c_str() stops strtod at the end of the text.
            v.number = std::strtod(m_s.c_str() + m_i, &end);
            if (end == m_s.c_str() + m_i)
                fail();
            m_i = static_cast<size_t>(end - m_s.c_str());
        }
        return v;
    }

    // Borrowed, not copied: the string passed to the constructor must outlive the parser.
    const std::string &m_s;
    size_t m_i = 0;
};

inline Value parse(const std::string &text)
{
    return Parser(text).parse();
}

} // namespace jsonlite
