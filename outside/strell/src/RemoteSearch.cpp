#include "RemoteSearch.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "AnswerLine.h"
#include "StreamAnswer.h"

namespace strell {
namespace {

constexpr int kLineTimeoutMs = 20000;
constexpr int kNoAnswer = -9;
constexpr int kMaxFiles = 100000;

void CopyText(const std::string& text, char* to, size_t size) {
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

}  // namespace

bool ParseFileLine(const std::string& line, const std::string& idno, int location, RecFileInfo* file) {
  rapidjson::Document doc;
  if (!ParseAnswerLine(line, &doc) || !doc.HasMember("name") || !doc["name"].IsString()) return false;
  auto number = [&](const char* name) { return doc.HasMember(name) && doc[name].IsInt() ? doc[name].GetInt() : 0; };
  *file = RecFileInfo{};
  CopyText(doc["name"].GetString(), file->name, sizeof(file->name));
  CopyText(idno, file->devIdno, sizeof(file->devIdno));
  file->year = number("year");
  file->month = number("month");
  file->day = number("day");
  file->beginSecond = number("begin");
  file->endSecond = number("end");
  file->channel = number("channel");
  file->alarmBits = number("alarm");
  file->recordType = number("recordType");
  file->fileSize = number("size");
  file->location = location;
  return file->channel >= 0 && file->fileSize >= 0;
}

RemoteSearch::RemoteSearch(std::string idno, int location, int fileType)
    : idno_(std::move(idno)), location_(location), fileType_(fileType) {}

RemoteSearch::~RemoteSearch() { Stop(); }

bool RemoteSearch::Start(const SearchQuery& query) {
  if (worker_.joinable() || connection_.Woken()) return false;
  worker_ = std::thread(&RemoteSearch::Run, this, query);
  return true;
}

void RemoteSearch::Stop() {
  connection_.Wake();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void RemoteSearch::Run(SearchQuery query) {
  pthread_setname_np(pthread_self(), "strell-search");
  const int result = Search(query);
  connection_.Close();
  if (connection_.Woken()) return;
  if (result == 0) {
    message_.Call(STRELL_FILE_MSG_FINISHED, 0);
  } else {
    message_.Call(STRELL_FILE_MSG_FAILED, result);
  }
}

int RemoteSearch::Search(const SearchQuery& query) {
  StreamAnswer answer;
  const std::string request =
      RequestLine({{"op", "search"}, {"idno", idno_}, {"location", location_}, {"fileType", fileType_},
                   {"year", query.year}, {"month", query.month}, {"day", query.day},
                   {"recordType", query.recordType}, {"channel", query.channel}, {"begin", query.beginSecond},
                   {"end", query.endSecond}, {"alarm", query.alarmType},
                   {"alarmMaskLow", static_cast<int>(query.alarmMaskLow)},
                   {"alarmMaskHigh", static_cast<int>(query.alarmMaskHigh)}, {"resourceType", query.resourceType},
                   {"streamType", query.streamType}, {"storageType", query.storageType}});
  const int result = AskMediaServer(connection_, request, &answer, kNoAnswer);
  if (result != 0) return result;
  for (int n = 0; n < std::min(answer.count, kMaxFiles); ++n) {
    std::string line;
    RecFileInfo file;
    if (!connection_.ReadLine(&line, kLineTimeoutMs) || !ParseFileLine(line, idno_, location_, &file)) {
      return kNoAnswer;
    }
    file_.Call(&file);
  }
  return 0;
}

}  // namespace strell
