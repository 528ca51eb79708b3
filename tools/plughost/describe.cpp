/*
 * Turns the class, module and global method records a host holds into an aligned text listing or
 * one JSON document. For text, record tables become Row lists, which Section lays out in columns
 * at the end of a growing string. For JSON, helpers write into one shared JsonWriter, so their
 * call order is the document's order, and an object must be open before a helper adds its key. In
 * both forms a null table pointer counts as an empty table whatever its count says, and a
 * declaration that does not parse is reported in place while the listing goes on.
 */
#include "describe.h"

#include <algorithm>
#include <optional>

#include "json.h"
#include "text.h"

namespace plughost {

namespace {

// Building a std::string from a null pointer is undefined, so record fields that may be null pass
// through here first.
std::string Text(const char* text) { return text ? text : "(nil)"; }

// Pairs one flag bit with the name shown for it; FlagNames lists set bits in the order of the
// table below.
struct FlagName {
  uint32_t bit;
  const char* name;
};
// The bits the plug-in contract gives a meaning; see sdk/plugin_sdk.h.
constexpr FlagName kFlagNames[] = {
    {kREALConsoleSafe, "console-safe"},
    {kREALModuleMethod, "module-method"},
    {kREALModuleProperty, "module-property"},
    {kREALModuleMemberDefault, "module-member-default"},
    {kREALConsoleSafeAlias, "console-safe-alias"},
};

// "0x6 console-safe|0x2": the raw value, then its names.
std::string FlagsText(uint32_t flags) {
  std::string text = Hex(flags);
  const std::vector<std::string> names = FlagNames(flags);
  // A blank sets the first name off from the raw value and a bar parts the later ones; flags of
  // zero have no names and leave the raw value alone.
  for (size_t i = 0; i < names.size(); ++i) text += (i ? "|" : " ") + names[i];
  return text;
}

// One row of a member table: flags, for a property its access, the
// declaration, and anything else the record carries.
struct Row {
  std::string declaration;
  // Constant and event rows leave this at 0, and their callers pass flags = false so that no flags
  // column is shown.
  uint32_t flags = 0;
  // Filled for properties only; Section drops the column when it is empty in all rows of a table.
  std::string access;
  // Remarks joined by commas, shown in brackets after the declaration, or nothing when empty.
  std::string notes;
};

// Gives text such as A="1", B="x". Values are quoted, so a comma or quote inside one cannot be
// taken for the end of the pair.
std::string Attributes(const REALattribute* attributes, uint64_t count) {
  std::string text;
  for (uint64_t i = 0; attributes && i < count; ++i) {
    if (i) text += ", ";
    text += Text(attributes[i].name) + "=" + JsonQuote(Text(attributes[i].value));
  }
  return text;
}

std::string Access(const REALproperty& p) {
  if (p.getter && p.setter) return "read/write";
  if (p.getter) return "read-only";
  return p.setter ? "write-only" : "no access";
}

// Uses the host's own parser as the test and takes its HostError as the answer no. Any other
// exception passes through to the caller. Null is answered before the parser sees it.
bool Parses(const char* declaration) {
  if (!declaration) return false;
  try {
    xhost::ParseDeclaration(declaration);
    return true;
  } catch (const xhost::HostError&) {
    return false;
  }
}

// Leaves out the comma when either side is empty, so remarks can be added one after another
// without checking what is there already.
std::string Join(const std::string& a, const std::string& b) {
  return a.empty() ? b : b.empty() ? a : a + ", " + b;
}

std::vector<Row> MethodRows(const REALmethodDefinition* methods, uint64_t count) {
  std::vector<Row> rows;
  for (uint64_t i = 0; methods && i < count; ++i) {
    const REALmethodDefinition& m = methods[i];
    // Remarks run in a fixed order: missing function, failed parse, then attributes. A record with
    // neither function nor valid declaration reads "no function, does not parse".
    std::string notes = m.function ? "" : "no function";
    if (!Parses(m.declaration)) notes = Join(notes, "does not parse");
    rows.push_back(
        Row{Text(m.declaration), m.mFlags, "", Join(notes, Attributes(m.attributes, m.attributeCount))});
  }
  return rows;
}

std::vector<Row> PropertyRows(const REALproperty* properties, uint64_t count) {
  std::vector<Row> rows;
  for (uint64_t i = 0; properties && i < count; ++i) {
    const REALproperty& p = properties[i];
    std::string notes;
    // With direct access on either side, the low 32 bits of param are the field's offset and the
    // upper half is masked off: 0x100000010 gives offset 16.
    if (p.getter == kREALDirectAccess || p.setter == kREALDirectAccess)
      notes = "field at offset " + std::to_string(static_cast<uint32_t>(p.param & 0xffffffff));
    if (p.group) notes = Join(notes, "group " + std::string(p.group));
    notes = Join(notes, Attributes(p.attributes, p.attributeCount));
    // Properties have no declaration string of their own, so one is put together from name and
    // type, as in "Count as Integer".
    rows.push_back(Row{Text(p.name) + " as " + Text(p.type), p.flags, Access(p), notes});
  }
  return rows;
}

// Works in two passes, since the column widths must be known before the first row is written. An
// empty table adds nothing, not even its title.
void Section(std::string& out, const char* title, const std::vector<Row>& rows, bool flags = true,
             const char* indent = "  ") {
  if (rows.empty()) return;
  out += indent;
  out += title;
  out += ":\n";
  size_t flagWidth = 0, accessWidth = 0;
  for (const Row& row : rows) {
    flagWidth = std::max(flagWidth, FlagsText(row.flags).size());
    accessWidth = std::max(accessWidth, row.access.size());
  }
  for (const Row& row : rows) {
    std::string line = std::string(indent) + "  ";
    if (flags) {
      const std::string hex = FlagsText(row.flags);
      // The widest cell gets two blanks after it and shorter ones are filled up to match: with a
      // width of 16, a cell of 3 gets 15. The width is the maximum over these same rows, so the
      // unsigned subtraction cannot wrap.
      line += hex + std::string(flagWidth - hex.size() + 2, ' ');
    }
    // A width of 0 means no row has an access text; otherwise the padding follows the same rule as
    // the flags.
    if (accessWidth) line += row.access + std::string(accessWidth - row.access.size() + 2, ' ');
    line += row.declaration;
    if (!row.notes.empty()) line += "  (" + row.notes + ")";
    out += line + "\n";
  }
}

std::vector<Row> ConstantRows(const REALconstant* constants, uint64_t count) {
  std::vector<Row> rows;
  for (uint64_t i = 0; constants && i < count; ++i)
    rows.push_back(Row{Text(constants[i].declaration), 0, "",
                       Attributes(constants[i].attributes, constants[i].attributeCount)});
  return rows;
}

std::vector<Row> EventRows(const REALevent* events, uint64_t count) {
  std::vector<Row> rows;
  for (uint64_t i = 0; events && i < count; ++i)
    rows.push_back(
        Row{Text(events[i].declaration), 0, "", Attributes(events[i].attributes, events[i].attributeCount)});
  return rows;
}

// Adds two members to the object the caller has open: the raw number for exact comparison and the
// names for reading.
void JsonFlags(JsonWriter& json, uint32_t flags) {
  json.key("flags").value(uint64_t{flags});
  json.key("flagNames").beginArray();
  for (const std::string& name : FlagNames(flags)) json.value(name);
  json.endArray();
}

// Writes the declaration, and the flags when asked for; a row's access and notes serve the text
// form only.
void JsonRows(JsonWriter& json, const char* key, const std::vector<Row>& rows, bool flags) {
  json.key(key).beginArray();
  for (const Row& row : rows) {
    json.beginObject().key("declaration").value(row.declaration);
    if (flags) JsonFlags(json, row.flags);
    json.endObject();
  }
  json.endArray();
}

// The declaration as the host reads it: name, parameters, result; null when
// it does not parse.
void JsonParsed(JsonWriter& json, const char* declaration) {
  // The key goes out before the outcome is known, so each path below must write exactly one value
  // after it.
  json.key("parsed");
  // Parsing finishes before any of the object is written, so an exception cannot leave the JSON
  // half open. A caught HostError leaves this empty, just as a null declaration does.
  std::optional<xhost::Declaration> parsed;
  if (declaration) {
    try {
      parsed = xhost::ParseDeclaration(declaration);
    } catch (const xhost::HostError&) {
    }
  }
  if (!parsed) {
    json.null();
    return;
  }
  json.beginObject().key("name").value(parsed->name).key("parameters").beginArray();
  for (const xhost::Parameter& p : parsed->parameters) {
    json.beginObject().key("name").value(p.name).key("type").value(p.type).key("byRef").value(p.byRef);
    // Null marks a parameter without a default, which keeps it apart from one whose default is an
    // empty text.
    json.key("default");
    if (p.defaultValue)
      json.value(*p.defaultValue);
    else
      json.null();
    json.endObject();
  }
  json.endArray().key("resultType");
  // An empty return type means the declaration names no result, and is written as null.
  if (parsed->returnType.empty())
    json.null();
  else
    json.value(parsed->returnType);
  json.endObject();
}

// Shared by class, module and global methods, so they have the same layout. "parses" is true
// exactly when "parsed" holds an object, as both come from the same parser.
void JsonMethod(JsonWriter& json, const REALmethodDefinition& m) {
  json.beginObject().key("declaration").value(m.declaration);
  JsonFlags(json, m.mFlags);
  JsonParsed(json, m.declaration);
  json.key("function").value(m.function != nullptr);
  json.key("parses").value(Parses(m.declaration));
  json.key("attributes").beginObject();
  for (uint64_t a = 0; m.attributes && a < m.attributeCount; ++a)
    json.key(Text(m.attributes[a].name)).value(m.attributes[a].value);
  json.endObject().endObject();
}

// The key is written even for an empty or null table, so readers find an array either way.
void JsonMethods(JsonWriter& json, const char* key, const REALmethodDefinition* methods, uint64_t count) {
  json.key(key).beginArray();
  for (uint64_t i = 0; methods && i < count; ++i) JsonMethod(json, methods[i]);
  json.endArray();
}

void JsonProperties(JsonWriter& json, const char* key, const REALproperty* properties, uint64_t count) {
  json.key(key).beginArray();
  for (uint64_t i = 0; properties && i < count; ++i) {
    const REALproperty& p = properties[i];
    json.beginObject().key("name").value(p.name).key("type").value(p.type);
    JsonFlags(json, p.flags);
    json.key("readable").value(p.getter != nullptr).key("writable").value(p.setter != nullptr);
    // The same test by which the text form decides to show a field offset.
    json.key("direct").value(p.getter == kREALDirectAccess || p.setter == kREALDirectAccess);
    json.key("attributes").beginObject();
    for (uint64_t a = 0; p.attributes && a < p.attributeCount; ++a)
      json.key(Text(p.attributes[a].name)).value(p.attributes[a].value);
    json.endObject().endObject();
  }
  json.endArray();
}

void JsonAttributes(JsonWriter& json, const REALattribute* attributes, uint64_t count) {
  json.key("attributes").beginObject();
  for (uint64_t a = 0; attributes && a < count; ++a)
    json.key(Text(attributes[a].name)).value(attributes[a].value);
  json.endObject();
}

// The host as plughost was told to emulate it.
void JsonSettings(JsonWriter& json, const xhost::Settings& settings) {
  // For version, inRuntime and vokdebug, null means the setting was not given, which a reader can
  // tell from a given value.
  json.key("host").beginObject().key("version");
  if (settings.version)
    json.value(*settings.version);
  else
    json.null();
  json.key("inRuntime");
  if (settings.inRuntime)
    json.value(*settings.inRuntime);
  else
    json.null();
  json.key("vokdebug");
  if (settings.vokdebug)
    json.value(*settings.vokdebug);
  else
    json.null();
  json.key("missing").beginArray();
  for (const std::string& name : settings.missing) json.value(name);
  json.endArray().key("refuse").beginArray();
  for (const std::string& name : settings.refuseClasses) json.value(name);
  json.endArray().endObject();
}

}  // namespace

std::vector<std::string> FlagNames(uint32_t flags) {
  std::vector<std::string> names;
  uint32_t known = 0;
  for (const FlagName& flag : kFlagNames) {
    if (flags & flag.bit) names.push_back(flag.name);
    // Gathers each named bit whether or not it is set, so the loop below reports only bits the
    // table lacks.
    known |= flag.bit;
  }
  // Shifting the top bit out of an unsigned 32-bit value gives 0, which ends the loop after 32
  // steps. If the table names 0x4 but not 0x2, flags of 0x6 give the name for 0x4 first and then
  // 0x2 in hex.
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if ((flags & bit) && !(known & bit)) names.push_back(Hex(bit));
  return names;
}

std::string DescribeText(const xhost::Host& host, const LoadReport& report) {
  std::string out = "plug-in " + report.plugin + "\n";
  // The test below is for presence, so a version of 0 is still printed as a number.
  const std::optional<uint32_t> version = host.registeredPluginVersion();
  out += "definition version " + (version ? std::to_string(*version) : std::string("not told")) + "\n";
  if (report.log.empty()) {
    out += "log: none\n";
  } else {
    out += "log:\n";
    for (const std::string& line : report.log) out += "  " + line + "\n";
  }
  for (const REALclassDefinition* c : host.classes()) {
    out += "\nclass " + Text(c->name) + ": version " + std::to_string(c->version) + ", data size " +
           std::to_string(c->dataSize) + ", flags " + FlagsText(c->mFlags) + ", " +
           (c->superName ? "superclass " + std::string(c->superName) : std::string("no superclass")) + "\n";
    if (c->attributeCount) out += "  attributes: " + Attributes(c->attributes, c->attributeCount) + "\n";
    if (c->interfaces) out += "  interfaces: " + std::string(c->interfaces) + "\n";
    Section(out, "methods", MethodRows(c->methods, c->methodCount));
    Section(out, "shared methods", MethodRows(c->sharedMethods, c->sharedMethodCount));
    Section(out, "properties", PropertyRows(c->properties, c->propertyCount));
    Section(out, "shared properties", PropertyRows(c->sharedProperties, c->sharedPropertyCount));
    // False because constants and events carry no flags; a column of zeros would mislead.
    Section(out, "constants", ConstantRows(c->constants, c->constantCount), false);
    Section(out, "events", EventRows(c->events, c->eventCount), false);
  }
  for (const REALmoduleDefinition* m : host.modules()) {
    out += "\nmodule " + Text(m->name) + ": version " + std::to_string(m->version) + ", flags " +
           FlagsText(m->flags) + "\n";
    if (m->attributeCount) out += "  attributes: " + Attributes(m->attributes, m->attributeCount) + "\n";
    Section(out, "methods", MethodRows(m->methods, m->methodCount));
    Section(out, "properties", PropertyRows(m->properties, m->propertyCount));
    Section(out, "constants", ConstantRows(m->constants, m->constantCount), false);
  }
  std::vector<Row> globals;
  for (const REALmethodDefinition* g : host.globalMethods()) {
    // The host hands out global methods as single records, so each is treated as a table of one.
    // Collecting the rows first lets Section align them all together under one title.
    std::vector<Row> one = MethodRows(g, 1);
    globals.insert(globals.end(), one.begin(), one.end());
  }
  if (!globals.empty()) {
    out += "\n";
    // Global methods belong to no class or module, so the title starts at the margin and the rows
    // are indented by two.
    Section(out, "global methods", globals, true, "");
  }
  return out;
}

// Unlike the text form, which skips empty sections, this writes its keys in any case, with null or
// an empty array or object where there is nothing to tell.
std::string DescribeJson(const xhost::Host& host, const LoadReport& report) {
  JsonWriter json;
  json.beginObject();
  json.key("schema").value(kDescribeSchema);
  json.key("plughostVersion").value(report.plughostVersion);
  JsonSettings(json, host.settings());
  json.key("plugin").value(report.plugin);
  json.key("definitionVersion");
  if (const std::optional<uint32_t> version = host.registeredPluginVersion())
    json.value(uint64_t{*version});
  else
    json.null();
  json.key("log").beginArray();
  for (const std::string& line : report.log) json.value(line);
  json.endArray();

  json.key("classes").beginArray();
  for (const REALclassDefinition* c : host.classes()) {
    // The braces in uint64_t{...} allow only conversions that cannot lose a value, so a field
    // changed to an unsuitable type fails to compile.
    json.beginObject().key("name").value(c->name).key("version").value(uint64_t{c->version});
    json.key("dataSize").value(int64_t{c->dataSize});
    JsonFlags(json, c->mFlags);
    json.key("superclass").value(c->superName);
    JsonAttributes(json, c->attributes, c->attributeCount);
    JsonMethods(json, "methods", c->methods, c->methodCount);
    JsonMethods(json, "sharedMethods", c->sharedMethods, c->sharedMethodCount);
    JsonProperties(json, "properties", c->properties, c->propertyCount);
    JsonProperties(json, "sharedProperties", c->sharedProperties, c->sharedPropertyCount);
    JsonRows(json, "constants", ConstantRows(c->constants, c->constantCount), false);
    JsonRows(json, "events", EventRows(c->events, c->eventCount), false);
    json.endObject();
  }
  json.endArray();

  json.key("modules").beginArray();
  for (const REALmoduleDefinition* m : host.modules()) {
    json.beginObject().key("name").value(m->name).key("version").value(uint64_t{m->version});
    JsonFlags(json, m->flags);
    JsonAttributes(json, m->attributes, m->attributeCount);
    JsonMethods(json, "methods", m->methods, m->methodCount);
    JsonProperties(json, "properties", m->properties, m->propertyCount);
    JsonRows(json, "constants", ConstantRows(m->constants, m->constantCount), false);
    json.endObject();
  }
  json.endArray();

  json.key("globalMethods").beginArray();
  // Global methods go straight to JsonMethod, record by record, since there is no table with a
  // count to pass to JsonMethods.
  for (const REALmethodDefinition* g : host.globalMethods()) JsonMethod(json, *g);
  json.endArray();
  json.endObject();
  return json.text();
}

}  // namespace plughost
