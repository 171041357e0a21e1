// libQuorlen: conversions between the WGS-84 (GPS), GCJ-02 (GG) and BD-09 (BD)
// coordinate systems. Each takes latitude and longitude in degrees and writes
// the converted latitude and longitude; the result is 0, or -1 for a null
// output or a coordinate that is not a finite number.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define QUORLEN_API __attribute__((visibility("default")))

QUORLEN_API int QN_GPS2GG(double lat, double lng, double* outLat, double* outLng);
QUORLEN_API int QN_GPS2BD(double lat, double lng, double* outLat, double* outLng);
QUORLEN_API int QN_GG2GPS(double lat, double lng, double* outLat, double* outLng);
QUORLEN_API int QN_BD2GPS(double lat, double lng, double* outLat, double* outLng);
QUORLEN_API int QN_BD2GG(double lat, double lng, double* outLat, double* outLng);
QUORLEN_API int QN_GG2BD(double lat, double lng, double* outLat, double* outLng);

#ifdef __cplusplus
}
#endif
