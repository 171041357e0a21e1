#include "Quorlen.h"

#include "Datum.h"
#include "QuorlenHook.h"

namespace {

int Run(const char* name, datum::System from, datum::System to, double lat, double lng, double* outLat,
        double* outLng) {
  int scripted = 0;
  if (quorlenhook::Record(name, lat, lng, &scripted)) return scripted;
  if (outLat == nullptr || outLng == nullptr) return -1;
  datum::LngLat converted{};
  if (!datum::Convert(from, {lng, lat}, to, &converted)) return -1;
  *outLat = converted.lat;
  *outLng = converted.lng;
  return 0;
}

}  // namespace

extern "C" {

int QN_GPS2GG(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_GPS2GG", datum::kWgs84, datum::kGcj02, lat, lng, outLat, outLng);
}
int QN_GPS2BD(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_GPS2BD", datum::kWgs84, datum::kBd09, lat, lng, outLat, outLng);
}
int QN_GG2GPS(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_GG2GPS", datum::kGcj02, datum::kWgs84, lat, lng, outLat, outLng);
}
int QN_BD2GPS(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_BD2GPS", datum::kBd09, datum::kWgs84, lat, lng, outLat, outLng);
}
int QN_BD2GG(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_BD2GG", datum::kBd09, datum::kGcj02, lat, lng, outLat, outLng);
}
int QN_GG2BD(double lat, double lng, double* outLat, double* outLng) {
  return Run("QN_GG2BD", datum::kGcj02, datum::kBd09, lat, lng, outLat, outLng);
}

}  // extern "C"
