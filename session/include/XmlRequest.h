// The documents of the XML query channel: the request built from an action
// and named parameters, and the reply with its status, action and record sets.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class xtTable;

class CXmlRequest {
 public:
  CXmlRequest(std::map<std::wstring, std::wstring> params, const std::wstring& action);
  // The printed document: declaration, "Request" and one element per
  // parameter (the action under "Action"), four-space indent, LF line ends.
  std::wstring Build() const;

 private:
  std::map<std::wstring, std::wstring> m_mapParams;
};

class CXmlReply {
 public:
  CXmlReply();
  ~CXmlReply();
  CXmlReply(const CXmlReply&) = delete;
  CXmlReply& operator=(const CXmlReply&) = delete;

  // Parses the first `length` bytes of the text (cut at a zero byte).
  bool Load(const std::string& text, int length);
  bool IsLoaded() const { return m_bLoaded; }
  static const TiXmlElement* FindChild(const TiXmlElement* element, const std::wstring& name);
  std::wstring GetText(const std::wstring& name, const std::wstring& defaultValue) const;
  int GetInt(const std::wstring& name, int defaultValue) const;
  // New tables the caller owns of the elements `prefix`0 .. `prefix`<count - 1>
  // that are present, in the order of their numbers, found in one pass
  // whatever count the reply claims.
  std::vector<xtTable*> GetTables(const std::wstring& prefix, int count) const;

 private:
  const TiXmlElement* Root() const;

  std::unique_ptr<TiXmlDocument> m_pDocument;
  bool m_bLoaded = false;
};
