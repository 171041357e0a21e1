#include "XmlQuery.h"

#include <tinyxml.h>

#include <map>

namespace qorvisim {

namespace {

using Rows = std::vector<std::vector<std::string>>;

void AddText(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* element = new TiXmlElement(name);
  element->LinkEndChild(new TiXmlText(text.c_str()));
  parent->LinkEndChild(element);
}

std::string Print(TiXmlDocument& doc) {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  return printer.CStr();
}

std::string Reply(const std::string& action, const std::string& status, const std::string& error,
                  const std::vector<std::string>* fields, const Rows* rows) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Response");
  doc.LinkEndChild(root);
  AddText(root, "Action", action);
  AddText(root, "StatusCode", status);
  if (!error.empty()) AddText(root, "ErrorMsg", error);
  AddText(root, "RecordsetCount", fields != nullptr ? "1" : "0");
  if (fields != nullptr) {
    auto* set = new TiXmlElement("RS0");
    root->LinkEndChild(set);
    auto* info = new TiXmlElement("info");
    set->LinkEndChild(info);
    std::string names, types;
    for (size_t i = 0; i < fields->size(); ++i) {
      names += (i ? "," : "") + (*fields)[i];
      types += i ? ",1" : "1";
    }
    AddText(info, "fields", names);
    AddText(info, "fieldtypes", types);
    auto* rowsElement = new TiXmlElement("rows");
    set->LinkEndChild(rowsElement);
    for (const auto& row : *rows) {
      auto* r = new TiXmlElement("r");
      rowsElement->LinkEndChild(r);
      for (const std::string& cell : row) AddText(r, "c", cell);
    }
  }
  return Print(doc);
}

std::string ChildText(TiXmlElement* root, const char* name) {
  TiXmlElement* child = root->FirstChildElement(name);
  return child != nullptr && child->GetText() != nullptr ? child->GetText() : "";
}

}  // namespace

std::string XmlQuery::Answer(const std::string& request, const Fleet& fleet, int company,
                             const std::vector<SimAlarm>& alarms) {
  TiXmlDocument doc;
  doc.Parse(request.c_str(), nullptr, TIXML_ENCODING_UTF8);
  TiXmlElement* root = doc.RootElement();
  if (doc.Error() || root == nullptr) return Reply("", "400", "the request is not an XML document", nullptr, nullptr);
  std::string action = ChildText(root, "Action");
  if (action == "XGET_VEHICLE_DRIVERS") {
    std::map<int, const SimDriver*> drivers;
    for (const SimDriver& driver : fleet.drivers) drivers[driver.id] = &driver;
    Rows rows;
    for (const SimVehicle& vehicle : fleet.vehicles) {
      auto found = drivers.find(vehicle.driver);
      if (found == drivers.end() || vehicle.devices.empty()) continue;
      if (company != 0 && vehicle.company != company) continue;
      rows.push_back({vehicle.devices.front().idno, found->second->name, found->second->phone});
    }
    std::vector<std::string> fields = {"IDNO", "DriverName", "DriverTele"};
    return Reply(action, "200", "", &fields, &rows);
  }
  if (action == "XGET_RECENTLY_ALARM") {
    std::string date = ChildText(root, "Date");
    std::string device = ChildText(root, "Device");
    Rows rows;
    for (const SimAlarm& alarm : alarms) {
      if (alarm.idno == device && alarm.time.compare(0, date.size(), date) == 0) {
        rows.push_back({alarm.idno, alarm.time, std::to_string(alarm.type)});
      }
    }
    std::vector<std::string> fields = {"DevIDNO", "ArmTime", "ArmType"};
    return Reply(action, "200", "", &fields, &rows);
  }
  return Reply(action, "404", "no handler for this action", nullptr, nullptr);
}

}  // namespace qorvisim
