// annotate.cpp - rewrites the addresses of the library's trace lines.
#include "annotate.h"

#include <cstdlib>
#include <optional>

#include "tables.h"
#include "trace_lines.h"

namespace ormix_trace {

namespace {

// What one address field of a line is.
enum class field {
  object,      // data of a module (the library's exception object)
  stack,       // [stack] on the main thread's stack, else as it is
  lsda,        // starts a table: F:LSDA
  code,        // pc
  funcStart,   // the frame's region start
  offset,      // a plain number
  table,       // a byte of the current table
  typeInfo,    // a type identity
  callStart,   // +offset from the region start
  landingPad,  // +offset from the pad base
  // The uncaught line's function start; line() reads the value right after it as the offset, so
  // uncaughtOffset must be the next field in a format.
  uncaughtStart,
  uncaughtOffset,
};

// A line with addresses: its start (a cheap test before the shape), its
// shape (trace_lines.h), the field of each of its addresses, and what the
// warnings read of it.
struct line_format {
  std::string prefix;
  const line_shape *shape;
  // Left to right as in the shape. line() accepts a match only when it has exactly this many
  // fields, and copies their values into an array of four, so a row with more needs that array
  // enlarged.
  std::vector<field> fields;
  std::optional<trace_event::kind_t> kind;
};

// line() stops at the first prefix that fits, whether or not the shape then matches, so no prefix
// here may be the beginning of another.
const std::vector<line_format> &formats() {
  static const std::vector<line_format> all = {
      {"__ormix_personality: ===> entry (", &shapes::entry, {field::object, field::stack}, trace_event::entry},
      {"__ormix_personality: lsda=", &shapes::lsda, {field::lsda}, std::nullopt},
      {"__ormix_personality: => pc=", &shapes::pc, {field::code, field::funcStart, field::offset},
       trace_event::frame},
      {"__ormix_personality: classInfo=", &shapes::classInfo, {field::table}, std::nullopt},
      {"__ormix_personality: call site (", &shapes::callSite, {field::callStart, field::landingPad},
       std::nullopt},
      {"__ormix_personality: actionEntry=", &shapes::actionEntry, {field::table}, std::nullopt},
      {"__ormix_personality: encodingSize=", &shapes::typeEntry, {field::table, field::typeInfo},
       trace_event::typeEntry},
      {"__ormix_uncaught_exception: ===> uncaught (", &shapes::uncaught,
       {field::uncaughtStart, field::uncaughtOffset}, trace_event::uncaught},
  };
  return all;
}

// The lines without addresses that the warnings read.
struct plain_line {
  std::string text;
  bool prefix; // the line starts with `text`, and the rest goes in the event
  trace_event::kind_t kind;
};

const std::vector<plain_line> &plainLines() {
  // Entries marked false are compared with the whole line, and their texts hold no newline, so
  // lines must be passed in without one.
  static const std::vector<plain_line> all = {
      {"__ormix_raise: ===> raise (name=", true, trace_event::raise},
      {"__ormix_personality: => exception name=", true, trace_event::exceptionName},
      {"__ormix_personality: typeInfo=", true, trace_event::typeName},
      {"__ormix_personality: matching action found", false, trace_event::matched},
      {"__ormix_personality: => handler found", false, trace_event::handlerFound},
      {"__ormix_personality: => handler not found", false, trace_event::handlerNotFound},
      {"__ormix_personality: => jumping to landing pad", false, trace_event::landingPad},
      {"__ormix_reraise: ===> resume", false, trace_event::resume},
      {"__ormix_reraise: ===> reraise", false, trace_event::reraise},
      {"__ormix_uncaught_exception: end of stack", false, trace_event::endOfStack},
  };
  return all;
}

bool startsWith(const std::string &text, const std::string &prefix) {
  // compare() clips the range to the text's length, so a text shorter than the prefix compares
  // unequal instead of throwing.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The action words of an entry line, as the personality's _UA_ bits.
unsigned actionsOf(const std::string &text) {
  const size_t from = text.find("actions ="), to = text.find(';');
  // The added space lets the last word be found with a blank on both sides: "actions = cleanup
  // handler;" becomes "actions = cleanup handler ", where both " cleanup " and " handler " match,
  // sharing the blank between them.
  const std::string words = text.substr(from, to - from) + " ";
  unsigned actions = 0;
  if (words.find(" search ") != std::string::npos)
    actions |= trace_warnings::search;
  if (words.find(" cleanup ") != std::string::npos)
    actions |= trace_warnings::cleanup;
  if (words.find(" handler ") != std::string::npos)
    actions |= trace_warnings::handler;
  if (words.find(" force-unwind ") != std::string::npos)
    actions |= trace_warnings::forceUnwind;
  return actions;
}

std::string baseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Takes one record: a letter, a separator, then hexadecimal values and perhaps a path. Records
// change the modules and ranges that line() reads, so the two must be called in the order things
// happened in the traced program.
void trace_annotator::record(const std::string &text) {
  if (text.size() < 2)
    return;
  // A module that comes or goes changes what an address is named.
  if (text[0] == 'H' || text[0] == 'L' || text[0] == 'U')
    cache_.clear();
  if (text[0] == 'H') {
    // A new process image: what was loaded before is gone.
    modules_.clear();
    // The modules_ entries point into names_, whose objects are built on the elf_module objects of
    // files_, so the three are emptied users first.
    names_.clear();
    files_.clear(); // an executable's image may be in the way of the next one
    // An empty range: no address passes the stack test until the next S record.
    stackLow_ = stackHigh_ = 0;
    haveLsda_ = haveFuncStart_ = haveLpStart_ = false;
    warnings_.reset();
    inReport_ = false;
    return;
  }
  if (text[0] == 'R') {
    // The type identity of a raise: the name string, wherever it lies.
    const uint64_t type = std::strtoull(text.c_str() + 2, nullptr, 16);
    // The address may lie in no known module; the type is then still reported, with an empty name.
    const located where = find(type);
    std::optional<std::string> name;
    if (where.names)
      name = where.names->module().stringAt(where.vaddr);
    warnings_.raised(type, moduleOf(type), name ? *name : std::string());
    return;
  }
  char *end = nullptr;
  const uint64_t bias = std::strtoull(text.c_str() + 2, &end, 16);
  // The first value must be followed by a space, which `end` now points at; the S, L and U
  // branches count their positions from it.
  if (end == nullptr || *end != ' ')
    return;
  if (text[0] == 'S') {
    stackLow_ = bias;
    stackHigh_ = std::strtoull(end + 1, nullptr, 16);
    return;
  }
  if (text[0] == 'L') {
    // After the bias come a flag, a space and the path, as in "L 7f0000 0 /lib/x.so". The flag is
    // at end[1] and the path at end + 3, running to the end of the record, spaces included. end[1]
    // is tested for the terminator before end[2] is read.
    const bool isMain = end[1] == '1';
    if (end[1] == '\0' || end[2] != ' ')
      return;
    const std::string path = end + 3;
    sawModules_ = true;
    // Failed opens are stored too, as null, so a path is tried once per process image.
    auto file = files_.find(path);
    if (file == files_.end()) {
      std::string error;
      // A module without a file (the vDSO) or one that cannot be read keeps
      // its addresses as they are.
      file = files_.emplace(path, path.find('/') == std::string::npos ? nullptr : elf_module::open(path, error)).first;
    }
    if (!file->second)
      return;
    // One set of names per path, shared by all its loads. Names from the main executable stand
    // bare, those from another module start with its file name, as in "x.so!".
    auto &names = names_[path];
    if (!names)
      names.reset(new module_names(*file->second, isMain ? "" : baseName(path) + "!"));
    // Adding the bias turns the file's address range into the one in memory. New loads go to the
    // back, and searches run from there, so the latest is met first.
    modules_.push_back(
        {bias, file->second->low() + bias, file->second->high() + bias, path, isMain, false, names.get()});
  } else if (text[0] == 'U') {
    const std::string path = end + 1;
    // Kept for lines still in the pipe; a module loaded later wins.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
      if (!it->unloaded && it->bias == bias && it->path == path) {
        // Only the latest live load with this bias and path is marked; an earlier unloaded one has
        // already been passed over.
        it->unloaded = true;
        break;
      }
  }
}

// Picks the latest module still loaded that covers the address, else the latest unloaded one. The
// result points into modules_, so it is for use before the next record(). With no module found,
// its pointers stay unset and callers leave the address alone.
trace_annotator::located trace_annotator::find(uint64_t address) {
  located result;
  const loaded *best = nullptr;
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    if (address < it->low || address >= it->high)
      continue;
    if (!it->unloaded) {
      best = &*it;
      break;
    }
    if (best == nullptr)
      best = &*it;
  }
  if (best != nullptr) {
    result.module = best;
    result.names = best->names;
    // With a bias of 0x7f0000000000, address 0x7f0000001234 is 0x1234 in the file.
    result.vaddr = address - best->bias;
  }
  return result;
}

// Runs `compute` only on a miss. `context` separates results for one address that depend on
// something else, such as the current table. The reference lasts only until the cache is next
// cleared, which another call of cached() may do, so callers copy what they need at once.
template <typename Compute>
const trace_annotator::cached_name &trace_annotator::cached(lookup_kind kind, uint64_t address, uint64_t context,
                                                            Compute compute) {
  const cache_key key = {kind, address, context};
  auto it = cache_.find(key);
  if (it != cache_.end())
    return it->second;
  // The whole cache is dropped at the limit; this bounds memory, and the entries are simply
  // computed again.
  if (cache_.size() >= kCacheLimit)
    cache_.clear();
  return cache_.emplace(key, compute()).first->second;
}

std::string trace_annotator::code(uint64_t address) {
  return cached(lookup_kind::code, address, 0, [&] {
           const located where = find(address);
           return cached_name{where.names ? where.names->address(where.vaddr) : std::string()};
         }).name;
}

std::string trace_annotator::moduleOf(uint64_t address) {
  const located where = find(address);
  if (!where.module)
    return {};
  return (where.module->main ? "the executable " : "") + baseName(where.module->path);
}

std::string trace_annotator::sourceOf(uint64_t address) {
  // A kind of its own, since line() asks for both the name and the source of the same pc.
  return cached(lookup_kind::source, address, 0, [&] { return cached_name{sourceLineOf(address)}; }).name;
}

std::string trace_annotator::sourceLineOf(uint64_t address) {
  const located where = find(address);
  if (!where.names)
    return {};
  auto line = where.names->module().sourceLine(where.vaddr);
  if (!line)
    return {};
  // The leading space is part of the result because rewrite() appends it directly to the line, as
  // " at a.cpp:12:5"; a column of 0 is left out.
  std::string text = " at " + line->file + ":" + std::to_string(line->line);
  if (line->column > 0)
    text += ":" + std::to_string(line->column);
  return text;
}

// Lines without addresses come back unchanged but may feed the warnings; lines with a known shape
// get their addresses named. An entry line's successors are read against the table and region
// start remembered from earlier lines, so the lines must come in trace order.
std::string trace_annotator::line(const std::string &text) {
  if (!startsWith(text, "__ormix_"))
    return text;
  for (const plain_line &l : plainLines())
    if (l.prefix ? startsWith(text, l.text) : text == l.text) {
      trace_event event(l.kind);
      if (l.prefix)
        event.text = text.substr(l.text.size());
      warnings_.see(event, warningLines_);
      return text;
    }
  shape_match match;
  const line_format *format = nullptr;
  for (const line_format &f : formats())
    if (startsWith(text, f.prefix)) {
      if (matchShape(text, *f.shape, match) && match.count == f.fields.size())
        format = &f;
      break;
    }
  if (format == nullptr)
    return text;
  sawTraceLine_ = true;

  std::vector<replacement> names;
  std::string source;
  // Filled before the loop below, because uncaughtStart needs the value of the field after it.
  uint64_t values[4] = {};
  for (size_t i = 0; i < format->fields.size(); ++i)
    values[i] = match.fields[i].value;
  // What the warnings read of the line (if its format has a kind).
  trace_event event(format->kind.value_or(trace_event::entry));

  for (size_t i = 0; i < format->fields.size(); ++i) {
    const uint64_t v = values[i];
    const bool nil = match.fields[i].nil;
    std::string name;
    switch (format->fields[i]) {
    case field::object:
      // A new personality call.
      haveLsda_ = haveFuncStart_ = haveLpStart_ = false;
      if (!nil)
        name = code(v);
      break;
    case field::stack:
      if (v >= stackLow_ && v < stackHigh_)
        name = "[stack]";
      break;
    case field::offset:
      break;
    case field::uncaughtOffset:
      event.offset = v;
      break;
    case field::lsda: {
      if (nil)
        break;
      // A null table leaves this false, as the entry line set it, and later table bytes are then
      // named as ordinary addresses.
      haveLsda_ = true;
      lsda_ = v;
      const cached_name &table = cached(lookup_kind::lsda, v, 0, [&] {
        cached_name result;
        const located where = find(v);
        if (where.names) {
          result.name = where.names->lsda(where.vaddr);
          uint64_t lpStart = 0;
          if (tableLpStart(where.names->module(), where.vaddr, lpStart)) {
            result.haveLpStart = true;
            // The pad base is found as a file address; v - where.vaddr is the module's bias. For v
            // = 0x7f0000002000 at 0x2000 in the file, a base of 0x1000 becomes 0x7f0000001000. It
            // is cached with the name, so a hit restores it too.
            result.lpStart = lpStart + (v - where.vaddr);
          }
        }
        return result;
      });
      name = table.name;
      haveLpStart_ = table.haveLpStart;
      lpStart_ = table.lpStart;
      break;
    }
    case field::code:
      if (!nil) {
        name = code(v);
        source = sourceOf(v);
      }
      break;
    case field::funcStart:
      if (!nil) {
        haveFuncStart_ = true;
        // Kept for the call site lines that follow, whose offsets count from here.
        funcStart_ = v;
        name = code(v);
      }
      event.address = v;
      event.function = name.empty() ? hex(v) : name;
      break;
    case field::table:
      // The same byte can read differently under another table, so the table's address is part of
      // the key. Without a table the key is that of code(), which is sound because both then
      // compute the plain address name.
      if (!nil)
        name = cached(haveLsda_ ? lookup_kind::table : lookup_kind::code, v, haveLsda_ ? lsda_ : 0, [&] {
                 cached_name result;
                 const located where = find(v);
                 const located table = haveLsda_ ? find(lsda_) : located();
                 // A position inside the table makes sense only when both addresses lie in the
                 // same module.
                 if (where.names && table.names == where.names)
                   result.name = where.names->inTable(table.vaddr, where.vaddr);
                 else if (where.names)
                   result.name = where.names->address(where.vaddr);
                 return result;
               }).name;
      break;
    case field::typeInfo:
      if (!nil)
        name = cached(lookup_kind::type, v, 0, [&] {
                 cached_name result;
                 const located where = find(v);
                 if (where.names) {
                   result.name = where.names->typeString(where.vaddr);
                   if (result.name.empty())
                     result.name = where.names->address(where.vaddr);
                 }
                 return result;
               }).name;
      event.address = v;
      event.module = moduleOf(v);
      break;
    case field::callStart:
      // There is no null test, unlike for the landing pad: offset 0 is the start of the region,
      // while a landing pad of 0 means there is none.
      if (haveFuncStart_)
        name = code(funcStart_ + v);
      break;
    case field::landingPad:
      // Pads count from the table's own base if it gives one, else from the region start.
      if (!nil && (haveLpStart_ || haveFuncStart_))
        name = code((haveLpStart_ ? lpStart_ : funcStart_) + v);
      break;
    case field::uncaughtStart:
      if (!nil) {
        name = code(v);
        // The offset leads to a return address, which may already belong to the next source line;
        // one byte back is inside the call. Start 0x1000 with offset 0x25 looks up 0x1024.
        source = sourceOf(v + values[i + 1] - 1);
      }
      event.address = v;
      event.function = name.empty() ? hex(v) : name;
      break;
    }
    if (!name.empty()) {
      size_t at = match.fields[i].at;
      size_t length = match.fields[i].length;
      // An offset field keeps its "+": "start=+0x4" reads "start=main+0x4".
      if (format->fields[i] == field::callStart || format->fields[i] == field::landingPad) {
        // A field at 10 with length 3 becomes one at 9 with length 4, so the name takes the place
        // of the plus sign too.
        --at;
        ++length;
      }
      names.push_back({at, length, name});
    }
  }
  if (format->kind) {
    if (event.kind == trace_event::entry)
      event.actions = actionsOf(text);
    // Called after the loop, once the fields have filled in the event.
    warnings_.see(event, warningLines_);
  }
  return rewrite(text, names, source);
}

std::string trace_annotator::takeWarnings() {
  std::string lines;
  // The swap leaves the member empty, so each warning is handed out once.
  lines.swap(warningLines_);
  return lines;
}

// Puts the closing warnings with the others, so takeWarnings() has to be called after it to get
// them.
void trace_annotator::programExited() { warnings_.exited(warningLines_); }

std::string trace_annotator::reportLine(const std::string &text) {
  if (startsWith(text, "Uncaught ")) {
    inReport_ = true;
    return text;
  }
  // Frame lines count only directly after an "Uncaught " line; the first line that does not start
  // with "at " ends the report, so similar program output elsewhere is untouched.
  if (!inReport_)
    return text;
  if (!startsWith(text, "at ")) {
    inReport_ = false;
    return text;
  }
  // A frame without a symbol name: "at 0xFUNCTION+0xOFFSET", the function's
  // region start and the offset from it.
  shape_match match;
  if (!matchShape(text, shapes::reportFrame, match))
    return text;
  const std::string name = code(match.fields[0].value);
  if (name.empty())
    return text;
  const replacement function = {match.fields[0].at, match.fields[0].length, name};
  return rewrite(text, {function}, "");
}

// `names` must be in ascending order without overlaps, since each gap is copied as r.at - done, an
// unsigned difference. line() gathers them left to right.
std::string trace_annotator::rewrite(const std::string &text, const std::vector<replacement> &names,
                                     const std::string &source) const {
  std::string out;
  if (raw_) {
    out = text;
    // Raw mode keeps the line and appends the pairs, the first after " ; " and the rest after a
    // space: "lsda=0x2010 ; 0x2010=NAME".
    const char *sep = " ; ";
    for (const replacement &r : names) {
      out += sep + text.substr(r.at, r.length) + "=" + r.name;
      sep = " ";
    }
  } else {
    size_t done = 0;
    for (const replacement &r : names) {
      out.append(text, done, r.at - done);
      out += r.name;
      done = r.at + r.length;
    }
    out.append(text, done, std::string::npos);
  }
  return out + source;
}

} // namespace ormix_trace
