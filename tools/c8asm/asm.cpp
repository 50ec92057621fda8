/*
 * Turns assembly text into a big-endian byte image in two passes over one shared symbol table and
 * error list. The first pass splits each line, gives labels their addresses, stores constants as
 * unevaluated text and gives each statement its place. The second evaluates the constants and then
 * encodes the statements, so operands may use symbols defined further down; an org is evaluated
 * during the first pass and sees only the symbols above it. Mnemonics and register names match in
 * either letter case, while symbols keep theirs. Errors are gathered from both passes rather than
 * ending the run, and a single one withholds the image.
 */
#include "asm.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using i64 = long long;

// One instruction form: a mnemonic, its operand pattern and the word that
// the operands are placed into. In a pattern, x and y are V registers for
// the X and Y nibbles, a is a 12-bit address, b a byte and n a nibble;
// every other entry is a register name that must be written as it stands.
struct Form {
    const char* mnemonic;
    // Unused entries are null, and the first null ends the operand list.
    const char* ops[3];
    // The nibbles that operands go into are zero here, because encode() ORs them in.
    std::uint16_t base;
};

// The forms of one mnemonic differ in operand count or in which operands are registers. A value
// entry refuses register names, so "SE V1, V2" cannot match the byte form and the order of rows
// does not decide between them. The one-operand SHR and SHL leave the Y nibble 0: "SHR V3" is
// 0x8306.
const Form FORMS[] = {
    {"CLS", {}, 0x00E0},
    {"RET", {}, 0x00EE},
    {"SCD", {"n"}, 0x00C0},
    {"SCR", {}, 0x00FB},
    {"SCL", {}, 0x00FC},
    {"EXIT", {}, 0x00FD},
    {"LOW", {}, 0x00FE},
    {"HIGH", {}, 0x00FF},
    {"JP", {"a"}, 0x1000},
    {"JP", {"V0", "a"}, 0xB000},
    {"CALL", {"a"}, 0x2000},
    {"SE", {"x", "b"}, 0x3000},
    {"SE", {"x", "y"}, 0x5000},
    {"SNE", {"x", "b"}, 0x4000},
    {"SNE", {"x", "y"}, 0x9000},
    {"LD", {"x", "b"}, 0x6000},
    {"LD", {"x", "y"}, 0x8000},
    {"LD", {"I", "a"}, 0xA000},
    {"LD", {"x", "DT"}, 0xF007},
    {"LD", {"x", "K"}, 0xF00A},
    {"LD", {"DT", "x"}, 0xF015},
    {"LD", {"ST", "x"}, 0xF018},
    {"LD", {"F", "x"}, 0xF029},
    {"LD", {"HF", "x"}, 0xF030},
    {"LD", {"B", "x"}, 0xF033},
    {"LD", {"[I]", "x"}, 0xF055},
    {"LD", {"x", "[I]"}, 0xF065},
    {"LD", {"R", "x"}, 0xF075},
    {"LD", {"x", "R"}, 0xF085},
    {"ADD", {"x", "b"}, 0x7000},
    {"ADD", {"x", "y"}, 0x8004},
    {"ADD", {"I", "x"}, 0xF01E},
    {"OR", {"x", "y"}, 0x8001},
    {"AND", {"x", "y"}, 0x8002},
    {"XOR", {"x", "y"}, 0x8003},
    {"SUB", {"x", "y"}, 0x8005},
    {"SHR", {"x"}, 0x8006},
    {"SHR", {"x", "y"}, 0x8006},
    {"SUBN", {"x", "y"}, 0x8007},
    {"SHL", {"x"}, 0x800E},
    {"SHL", {"x", "y"}, 0x800E},
    {"RND", {"x", "b"}, 0xC000},
    {"DRW", {"x", "y", "n"}, 0xD000},
    {"SKP", {"x"}, 0xE09E},
    {"SKNP", {"x"}, 0xE0A1},
};

// Register names: operands in their own right, never symbols.
const char* const REGISTER_NAMES[] = {"I", "DT", "ST", "K", "[I]", "B", "F", "HF", "R"};

struct Statement {
    int line;
    enum Kind { INSTR, DB, DW } kind;
    std::string mnemonic;  // upper case
    // Trimmed source text, evaluated in the second pass once every label has its address.
    std::vector<std::string> operands;
    // An absolute address; ASM_ORIGIN is subtracted to index the image.
    i64 address;
};

// Labels are stored with state 2, as their value is known when they are defined.
struct Symbol {
    bool isLabel;
    i64 value;         // labels, and constants once evaluated
    std::string expr;  // constants
    int line;
    int state;  // constants: 0 not evaluated, 1 being evaluated, 2 evaluated, 3 failed
};

struct Context {
    // Keyed by the name as written, so "Loop" and "loop" are two symbols.
    std::map<std::string, Symbol> symbols;
    std::vector<AsmError> errors;
};

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : out) c = (char)std::toupper((unsigned char)c);
    return out;
}

// The result is a view into the caller's text, which must outlive it. The '\r' of a CRLF line end
// counts as a blank and goes too.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace((unsigned char)s.front())) s.remove_prefix(1);
    while (!s.empty() && std::isspace((unsigned char)s.back())) s.remove_suffix(1);
    return s;
}

bool isIdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
// A dot may follow the first character, so "loop.end" is one name.
bool isIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '.'; }

// V0 to VF: the register number, else -1.
int vRegister(std::string_view op) {
    // Exactly two characters are accepted, so "V10" is no register and can serve as a symbol.
    if (op.size() != 2 || std::toupper((unsigned char)op[0]) != 'V') return -1;
    char c = (char)std::toupper((unsigned char)op[1]);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The register name that an operand spells (upper case, "[I]" without
// blanks), or empty.
std::string registerName(std::string_view op) {
    std::string u;
    for (char c : op)
        if (!std::isspace((unsigned char)c)) u += (char)std::toupper((unsigned char)c);
    for (const char* name : REGISTER_NAMES)
        if (u == name) return u;
    return {};
}

// Shared by operand matching, symbol definition and expressions, so that a name is a register in
// all three or in none.
bool isRegister(std::string_view op) { return vRegister(op) >= 0 || !registerName(op).empty(); }

std::string hex(i64 v) {
    static const char* digits = "0123456789ABCDEF";
    // Negated as unsigned, since the most negative i64 has no positive counterpart.
    unsigned long long m = v < 0 ? 0 - (unsigned long long)v : (unsigned long long)v;
    std::string s;
    // Digits come out lowest first, so prefix and sign are appended backwards and the whole is
    // reversed: 26 gives "A1", then "A1x0", then "0x1A".
    do {
        s += digits[m % 16];
        m /= 16;
    } while (m > 0);
    s += "x0";
    if (v < 0) s += '-';
    std::reverse(s.begin(), s.end());
    return s;
}

// Expressions: numbers (decimal, 0x hex, 0b binary with . for 0 and # for
// 1 as well), symbols, + - * / and parentheses.
struct Parser {
    Context& ctx;
    std::string_view text;
    size_t pos = 0;
    // Holds the first failure; fail() ignores later ones, so the message names the cause and not
    // what followed from it.
    std::string error;

    void skipBlanks() {
        while (pos < text.size() && std::isspace((unsigned char)text[pos])) pos++;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    // Leading blanks are consumed even when the character is not there.
    bool accept(char c) {
        skipBlanks();
        if (pos < text.size() && text[pos] == c) {
            pos++;
            return true;
        }
        return false;
    }

    // Expects a digit at pos, which primary() has checked. "0b.##." reads as 0, 1, 3, 6.
    bool number(i64& v) {
        size_t start = pos;
        int base = 10;
        if (text[pos] == '0' && pos + 1 < text.size()) {
            char p = (char)std::tolower((unsigned char)text[pos + 1]);
            if (p == 'x') base = 16;
            if (p == 'b') base = 2;
            if (base != 10) pos += 2;
        }
        v = 0;
        int count = 0;
        while (pos < text.size()) {
            char c = text[pos];
            int d;
            if (base == 2 && (c == '.' || c == '0')) d = 0;
            else if (base == 2 && (c == '#' || c == '1')) d = 1;
            else if (base != 2 && std::isdigit((unsigned char)c)) d = c - '0';
            else if (base == 16 && std::isxdigit((unsigned char)c)) d = std::tolower((unsigned char)c) - 'a' + 10;
            else break;
            if (d >= base) break;
            // Tested before the multiplication: v is then at most 2^40, and 16 times that plus 15
            // still fits easily in an i64.
            if (v > (i64)1 << 40) return fail("number too large");
            v = v * base + d;
            pos++;
            count++;
        }
        // Catches a prefix without digits, such as "0x", and characters glued to the number:
        // "0b102" stops at the 2. The rest of the word is consumed so that the message quotes all
        // of it.
        if (count == 0 || (pos < text.size() && isIdentChar(text[pos]))) {
            while (pos < text.size() && isIdentChar(text[pos])) pos++;
            return fail("bad number '" + std::string(text.substr(start, pos - start)) + "'");
        }
        return true;
    }

    bool primary(i64& v);
    // Signs bind tighter than * and / and may be repeated: "--5" is 5.
    bool unary(i64& v) {
        if (accept('-')) {
            if (!unary(v)) return false;
            v = -v;
            return true;
        }
        if (accept('+')) return unary(v);
        return primary(v);
    }
    // Works from left to right, and division drops the fraction towards zero: "7/2*2" is 3*2 = 6,
    // and "-7/2" is -3.
    bool term(i64& v) {
        if (!unary(v)) return false;
        for (;;) {
            i64 r;
            if (accept('*')) {
                if (!unary(r)) return false;
                // Two factors near 2^40 make a product of about 80 bits, so overflow must be
                // caught here, before the bound is tested.
                if (__builtin_mul_overflow(v, r, &v)) return fail("value too large");
            } else if (accept('/')) {
                if (!unary(r)) return false;
                if (r == 0) return fail("division by zero");
                v /= r;
            } else {
                return true;
            }
            if (!bounded(v)) return fail("value too large");
        }
    }
    // Also left to right: "10-4-3" is 3. Each operand is a whole term, which gives * and / their
    // precedence.
    bool expr(i64& v) {
        if (!term(v)) return false;
        for (;;) {
            i64 r;
            if (accept('+')) {
                if (!term(r)) return false;
                v += r;
            } else if (accept('-')) {
                if (!term(r)) return false;
                v -= r;
            } else {
                return true;
            }
            if (!bounded(v)) return fail("value too large");
        }
    }
    // Every value worked out lies within 2^40 of zero, so that no step of
    // the sum or product of two of them overflows.
    static bool bounded(i64 v) { return v <= (i64)1 << 40 && v >= -((i64)1 << 40); }
};

// Declared early because the two recurse into each other: primary() evaluates a constant's text,
// and that text is parsed through primary().
bool evaluate(Context& ctx, std::string_view text, i64& v, std::string& error);

bool Parser::primary(i64& v) {
    skipBlanks();
    if (pos >= text.size()) return fail("missing value");
    char c = text[pos];
    if (c == '(') {
        pos++;
        if (!expr(v)) return false;
        if (!accept(')')) return fail("missing ')'");
        return true;
    }
    if (std::isdigit((unsigned char)c)) return number(v);
    if (!isIdentStart(c)) return fail(std::string("unexpected '") + c + "'");
    size_t start = pos;
    while (pos < text.size() && isIdentChar(text[pos])) pos++;
    std::string name(text.substr(start, pos - start));
    // Reached by operands like "V1+1", which is not a register name as a whole and so passes for a
    // value when the form is matched.
    if (isRegister(name)) return fail("register " + name + " where a value belongs");
    auto it = ctx.symbols.find(name);
    if (it == ctx.symbols.end()) return fail("unknown symbol '" + name + "'");
    Symbol& s = it->second;
    if (s.isLabel || s.state == 2) {
        v = s.value;
        return true;
    }
    if (s.state == 1) return fail("constant '" + name + "' is defined in terms of itself");
    if (s.state == 3) return fail("constant '" + name + "' has no value (line " + std::to_string(s.line) + ")");
    // Marked before the recursion, so that a loop is noticed: with "a equ b" and "b equ a",
    // evaluating a reaches b, which finds a still in state 1. Both end in state 3.
    s.state = 1;
    std::string inner;
    // The value is kept in the symbol, so each later use takes it from there without parsing the
    // text again.
    bool ok = evaluate(ctx, s.expr, s.value, inner);
    s.state = ok ? 2 : 3;
    if (!ok) return fail(inner);
    v = s.value;
    return true;
}

// Succeeds only if the expression uses up the whole text; "5 6" fails at the 6. On failure v holds
// nothing usable, and error is written only then.
bool evaluate(Context& ctx, std::string_view text, i64& v, std::string& error) {
    Parser p{ctx, text, 0, {}};
    bool ok = p.expr(v);
    p.skipBlanks();
    if (ok && p.pos < text.size()) ok = p.fail("unexpected '" + std::string(text.substr(p.pos)) + "'");
    if (!ok) error = p.error;
    return ok;
}

std::vector<std::string> splitOperands(std::string_view s) {
    std::vector<std::string> out;
    s = trim(s);
    if (s.empty()) return out;
    size_t start = 0;
    // Running i up to the size itself emits the last piece. A trailing comma therefore yields an
    // empty operand, which assemble() reports, while blank text yields no operands at all.
    for (size_t i = 0; i <= s.size(); i++) {
        if (i == s.size() || s[i] == ',') {
            out.emplace_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

bool checkRange(i64 v, i64 lo, i64 hi, std::string& error) {
    if (v >= lo && v <= hi) return true;
    error = "value " + std::to_string(v) + " out of range " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

// Encodes one instruction; false with a message when it cannot.
bool encode(Context& ctx, const Statement& st, std::uint16_t& word, std::string& error) {
    bool known = false;
    for (const Form& f : FORMS) {
        if (st.mnemonic != f.mnemonic) continue;
        known = true;
        size_t count = 0;
        while (count < 3 && f.ops[count]) count++;
        if (count != st.operands.size()) continue;
        bool match = true;
        for (size_t i = 0; i < count && match; i++) {
            std::string_view kind = f.ops[i];
            const std::string& op = st.operands[i];
            if (kind == "x" || kind == "y") match = vRegister(op) >= 0;
            else if (kind == "a" || kind == "b" || kind == "n") match = !op.empty() && !isRegister(op);
            else if (kind == "V0") match = vRegister(op) == 0;
            else match = registerName(op) == kind;
        }
        // Once a form matches, the choice is final: a failure in evaluating its operands is
        // reported, and no other form is tried.
        if (!match) continue;
        word = f.base;
        for (size_t i = 0; i < count; i++) {
            std::string_view kind = f.ops[i];
            const std::string& op = st.operands[i];
            i64 v;
            // "DRW V1, V2, 5" builds up as 0xD000, 0xD100, 0xD120, 0xD125.
            if (kind == "x") word |= (std::uint16_t)(vRegister(op) << 8);
            if (kind == "y") word |= (std::uint16_t)(vRegister(op) << 4);
            if (kind != "a" && kind != "b" && kind != "n") continue;
            if (!evaluate(ctx, op, v, error)) return false;
            if (kind == "a" && !checkRange(v, 0, 0xFFF, error)) return false;
            // Signed and unsigned bytes are both accepted; the mask below turns -1 into 0xFF.
            if (kind == "b" && !checkRange(v, -128, 255, error)) return false;
            if (kind == "n" && !checkRange(v, 0, 15, error)) return false;
            word |= (std::uint16_t)(v & (kind == "a" ? 0xFFF : kind == "b" ? 0xFF : 0xF));
        }
        return true;
    }
    error = known ? "invalid operands for " + st.mnemonic : "unknown mnemonic '" + st.mnemonic + "'";
    return false;
}

// Defines a label or constant; false with a message when the name is taken.
bool define(Context& ctx, const std::string& name, Symbol s, std::string& error) {
    if (isRegister(name)) {
        error = "'" + name + "' is a register name";
        return false;
    }
    // Labels and constants share one set of names, and the first definition stays in force.
    if (ctx.symbols.count(name)) {
        error = "'" + name + "' is already defined on line " + std::to_string(ctx.symbols[name].line);
        return false;
    }
    ctx.symbols[name] = std::move(s);
    return true;
}

}  // namespace

AsmResult assemble(std::string_view source) {
    Context ctx;
    std::vector<Statement> statements;
    auto report = [&](int line, std::string message) { ctx.errors.push_back({line, std::move(message)}); };

    // Pass 1: split the lines, define the symbols, place every statement.
    i64 address = ASM_ORIGIN;
    // The furthest address that a statement reaches, which sizes the image; an org with nothing
    // after it adds no bytes.
    i64 end = ASM_ORIGIN;
    // Keeps the size error to one report, though every later statement is past the limit as well.
    bool tooLarge = false;
    int lineNo = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t nl = source.find('\n', start);
        std::string_view line = source.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? source.size() : nl + 1;
        lineNo++;
        // The language has no quoted text, so the first ';' starts a comment wherever it stands.
        line = trim(line.substr(0, line.find(';')));
        std::string error;

        // Labels: "name:" at the start of the line.
        for (;;) {
            size_t n = 0;
            while (n < line.size() && isIdentChar(line[n])) n++;
            if (n == 0 || !isIdentStart(line[0]) || n >= line.size() || line[n] != ':') break;
            std::string name(line.substr(0, n));
            // Several labels on one line share an address. A label before an org on the same line
            // gets the address from before the move.
            if (!define(ctx, name, {true, address, {}, lineNo, 2}, error)) report(lineNo, error);
            line = trim(line.substr(n + 1));
        }
        if (line.empty()) continue;

        size_t n = 0;
        while (n < line.size() && !std::isspace((unsigned char)line[n])) n++;
        std::string word(line.substr(0, n));
        std::string_view rest = trim(line.substr(n));

        // Constants: "NAME equ value".
        size_t m = 0;
        while (m < rest.size() && !std::isspace((unsigned char)rest[m])) m++;
        // Tested before mnemonics are looked at, so "LD equ 5" defines a constant named LD.
        if (upper(rest.substr(0, m)) == "EQU") {
            bool named = isIdentStart(word[0]);
            for (char c : word) named = named && isIdentChar(c);
            if (!named) report(lineNo, "bad constant name '" + word + "'");
            else if (trim(rest.substr(m)).empty()) report(lineNo, "equ needs a value");
            else if (!define(ctx, word, {false, 0, std::string(trim(rest.substr(m))), lineNo, 0}, error))
                report(lineNo, error);
            continue;
        }

        Statement st{lineNo, Statement::INSTR, upper(word), splitOperands(rest), address};
        for (const std::string& op : st.operands)
            if (op.empty()) error = "empty operand";
        if (!error.empty()) {
            report(lineNo, error);
            continue;
        }
        // Unknown mnemonics take two bytes too and are reported in the second pass, so the labels
        // after them are placed as if the line were good.
        i64 size = 2;
        if (st.mnemonic == "EQU") {
            report(lineNo, "equ needs a name before it");
            continue;
        } else if (st.mnemonic == "ORG") {
            i64 v;
            // Addresses only move forward, so statements cannot overlap. When evaluate() fails it
            // has already set the message, hence the empty branch.
            if (st.operands.size() != 1) error = "org takes one address";
            else if (!evaluate(ctx, st.operands[0], v, error)) {
            } else if (v < address) error = "org " + hex(v) + " is below the current address " + hex(address);
            else if (v > 0xFFF) error = "org " + hex(v) + " is past the end of memory";
            else address = v;
            if (!error.empty()) report(lineNo, error);
            continue;
        } else if (st.mnemonic == "DB" || st.mnemonic == "DW") {
            st.kind = st.mnemonic == "DB" ? Statement::DB : Statement::DW;
            if (st.operands.empty()) {
                report(lineNo, st.mnemonic == "DB" ? "db needs a value" : "dw needs a value");
                continue;
            }
            // Each operand has a fixed size, so the space is known before any value is.
            size = (i64)st.operands.size() * (st.kind == Statement::DB ? 1 : 2);
        }
        address += size;
        if (address > end) end = address;
        if (end - ASM_ORIGIN > ASM_MAX_IMAGE && !tooLarge) {
            tooLarge = true;
            report(lineNo, "the image passes 0xFFF: over " + std::to_string(ASM_MAX_IMAGE) + " bytes");
        }
        statements.push_back(std::move(st));
    }

    // Pass 2: every constant gets its value, then every statement is encoded.
    for (auto& [name, s] : ctx.symbols)
        if (s.state == 3) s.state = 0;  // an org may have asked before its labels were placed
    for (auto& [name, s] : ctx.symbols) {
        // Evaluated by its own name, so that primary() does the bookkeeping of states. A constant
        // that failed as part of another is in state 3 by now and is not reported a second time.
        i64 v;
        std::string error;
        if (!s.isLabel && s.state == 0 && !evaluate(ctx, name, v, error)) report(s.line, error);
    }
    AsmResult result;
    // Zero-filled, so gaps left by an org read as 0.
    std::vector<std::uint8_t> image((size_t)(end - ASM_ORIGIN), 0);
    for (const Statement& st : statements) {
        std::string error;
        size_t at = (size_t)(st.address - ASM_ORIGIN);
        if (st.kind == Statement::INSTR) {
            std::uint16_t word = 0;
            if (encode(ctx, st, word, error)) {
                // High byte first, the order in which CHIP-8 fetches its instructions.
                image[at] = (std::uint8_t)(word >> 8);
                image[at + 1] = (std::uint8_t)word;
            }
        } else {
            for (const std::string& op : st.operands) {
                i64 v;
                if (!evaluate(ctx, op, v, error)) break;
                if (st.kind == Statement::DB) {
                    if (!checkRange(v, -128, 255, error)) break;
                    image[at++] = (std::uint8_t)v;
                } else {
                    if (!checkRange(v, -32768, 65535, error)) break;
                    // Negative words come out in two's complement: -2 is stored as FF FE.
                    image[at++] = (std::uint8_t)(v >> 8);
                    image[at++] = (std::uint8_t)v;
                }
            }
        }
        if (!error.empty()) report(st.line, error);
    }

    // Brings the errors of both passes into line order; being stable, it keeps those of one line
    // in the order they were found.
    std::stable_sort(ctx.errors.begin(), ctx.errors.end(),
                     [](const AsmError& a, const AsmError& b) { return a.line < b.line; });
    result.errors = std::move(ctx.errors);
    // Callers have to look at errors, since an empty image also results from a source without
    // statements.
    if (result.errors.empty()) result.image = std::move(image);
    return result;
}
