// annotate.cpp - rewrites the addresses of the library's trace lines.
#include "annotate.h"

#include <cstdlib>
#include <regex>

#include "tables.h"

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
  uncaughtStart,
  uncaughtOffset,
};

struct line_format {
  std::regex pattern;
  std::vector<field> fields; // one per capture group
};

#define ADDR "(0x[0-9a-f]+|\\(nil\\))"
#define NUM "-?[0-9]+"

const std::vector<line_format> &formats() {
  static const std::vector<line_format> all = {
      {std::regex("__ormix_personality: ===> entry \\(actions =(?: search)?(?: cleanup)?(?: handler)?"
                  "(?: force-unwind)?; class=[0-9a-f]+; object=" ADDR ", context=" ADDR "\\)"),
       {field::object, field::stack}},
      {std::regex("__ormix_personality: lsda=" ADDR), {field::lsda}},
      {std::regex("__ormix_personality: => pc=" ADDR " \\(" ADDR "\\+" ADDR "\\)"),
       {field::code, field::funcStart, field::offset}},
      {std::regex("__ormix_personality: classInfo=" ADDR), {field::table}},
      {std::regex("__ormix_personality: call site \\(start=\\+" ADDR ", len=" NUM ", landingPad=\\+" ADDR
                  ", actionValue=" NUM "\\)"),
       {field::callStart, field::landingPad}},
      {std::regex("__ormix_personality: actionEntry=" ADDR), {field::table}},
      {std::regex("__ormix_personality: encodingSize=[0-9]+ typeInfoPtrPtr=" ADDR " typeInfoPtr=" ADDR),
       {field::table, field::typeInfo}},
      {std::regex("__ormix_uncaught_exception: ===> uncaught \\(pc=" ADDR "\\+" ADDR "\\)"),
       {field::uncaughtStart, field::uncaughtOffset}},
  };
  return all;
}

bool parse(const std::string &token, uint64_t &value) {
  if (token == "(nil)") {
    value = 0;
    return true;
  }
  value = std::strtoull(token.c_str(), nullptr, 16);
  return true;
}

std::string baseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void trace_annotator::record(const std::string &text) {
  if (text.size() < 2)
    return;
  if (text[0] == 'H') {
    // A new process image: what was loaded before is gone.
    modules_.clear();
    names_.clear();
    files_.clear(); // an executable's image may be in the way of the next one
    stackLow_ = stackHigh_ = 0;
    haveLsda_ = haveFuncStart_ = haveLpStart_ = false;
    return;
  }
  char *end = nullptr;
  const uint64_t bias = std::strtoull(text.c_str() + 2, &end, 16);
  if (end == nullptr || *end != ' ')
    return;
  if (text[0] == 'S') {
    stackLow_ = bias;
    stackHigh_ = std::strtoull(end + 1, nullptr, 16);
    return;
  }
  if (text[0] == 'L') {
    const bool isMain = end[1] == '1';
    if (end[1] == '\0' || end[2] != ' ')
      return;
    const std::string path = end + 3;
    sawModules_ = true;
    auto file = files_.find(path);
    if (file == files_.end()) {
      std::string error;
      // A module without a file (the vDSO) or one that cannot be read keeps
      // its addresses as they are.
      file = files_.emplace(path, path.find('/') == std::string::npos ? nullptr : elf_module::open(path, error)).first;
    }
    if (!file->second)
      return;
    auto &names = names_[path];
    if (!names)
      names.reset(new module_names(*file->second, isMain ? "" : baseName(path) + "!"));
    modules_.push_back({bias, file->second->low() + bias, file->second->high() + bias, path, false, names.get()});
  } else if (text[0] == 'U') {
    const std::string path = end + 1;
    // Kept for lines still in the pipe; a module loaded later wins.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
      if (!it->unloaded && it->bias == bias && it->path == path) {
        it->unloaded = true;
        break;
      }
  }
}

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
    result.names = best->names;
    result.vaddr = address - best->bias;
  }
  return result;
}

std::string trace_annotator::code(uint64_t address) {
  const located where = find(address);
  return where.names ? where.names->address(where.vaddr) : std::string();
}

std::string trace_annotator::sourceOf(uint64_t address) {
  const located where = find(address);
  if (!where.names)
    return {};
  auto line = where.names->module().sourceLine(where.vaddr);
  if (!line)
    return {};
  std::string text = " at " + line->file + ":" + std::to_string(line->line);
  if (line->column > 0)
    text += ":" + std::to_string(line->column);
  return text;
}

std::string trace_annotator::line(const std::string &text) {
  if (text.compare(0, 8, "__ormix_") != 0)
    return text;
  std::smatch match;
  const line_format *format = nullptr;
  for (const line_format &f : formats())
    if (std::regex_match(text, match, f.pattern)) {
      format = &f;
      break;
    }
  if (format == nullptr)
    return text;
  sawTraceLine_ = true;

  struct replacement {
    size_t at, length;
    std::string name;
  };
  std::vector<replacement> names;
  std::string source;
  uint64_t values[4] = {};
  for (size_t i = 0; i < format->fields.size(); ++i)
    parse(match[i + 1].str(), values[i]);

  for (size_t i = 0; i < format->fields.size(); ++i) {
    const uint64_t v = values[i];
    const bool nil = match[i + 1].str() == "(nil)";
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
    case field::uncaughtOffset:
      break;
    case field::lsda: {
      if (nil)
        break;
      haveLsda_ = true;
      lsda_ = v;
      const located where = find(v);
      if (where.names) {
        name = where.names->lsda(where.vaddr);
        uint64_t lpStart = 0;
        if (tableLpStart(where.names->module(), where.vaddr, lpStart)) {
          haveLpStart_ = true;
          lpStart_ = lpStart + (v - where.vaddr);
        }
      }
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
        funcStart_ = v;
        name = code(v);
      }
      break;
    case field::table:
      if (!nil) {
        const located where = find(v);
        const located table = haveLsda_ ? find(lsda_) : located();
        if (where.names && table.names == where.names)
          name = where.names->inTable(table.vaddr, where.vaddr);
        else if (where.names)
          name = where.names->address(where.vaddr);
      }
      break;
    case field::typeInfo:
      if (!nil) {
        const located where = find(v);
        if (where.names) {
          name = where.names->typeString(where.vaddr);
          if (name.empty())
            name = where.names->address(where.vaddr);
        }
      }
      break;
    case field::callStart:
      if (haveFuncStart_)
        name = code(funcStart_ + v);
      break;
    case field::landingPad:
      if (!nil && (haveLpStart_ || haveFuncStart_))
        name = code((haveLpStart_ ? lpStart_ : funcStart_) + v);
      break;
    case field::uncaughtStart:
      if (!nil) {
        name = code(v);
        source = sourceOf(v + values[i + 1] - 1);
      }
      break;
    }
    if (!name.empty()) {
      size_t at = static_cast<size_t>(match.position(i + 1));
      size_t length = static_cast<size_t>(match.length(i + 1));
      // An offset field keeps its "+": "start=+0x4" reads "start=main+0x4".
      if (format->fields[i] == field::callStart || format->fields[i] == field::landingPad) {
        --at;
        ++length;
      }
      names.push_back({at, length, name});
    }
  }

  std::string out;
  if (raw_) {
    out = text;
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
