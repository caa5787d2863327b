#pragma once
// The operations' refusals: short Turkish texts that the screens show after "Hata: ".
// A refusal writes nothing. The same texts and codes come from the hosted functions.

#include <string_view>

#include "http/api_error.hpp"

namespace lunavera::rpc::refusals {

inline constexpr std::string_view kForbidden = "Bu işlem için yetkiniz yok";
inline constexpr std::string_view kTableNotFound = "Masa bulunamadı";
inline constexpr std::string_view kEmptyCart = "Sepet boş";
inline constexpr std::string_view kProductNotFound = "Ürün bulunamadı";
inline constexpr std::string_view kInvalidQuantity = "Geçerli bir miktar girin";
inline constexpr std::string_view kInvalidSource = "Geçersiz ekran";
inline constexpr std::string_view kCustomerNotFound = "Müşteri bulunamadı";
inline constexpr std::string_view kOrderNotFound = "Adisyon bulunamadı";
inline constexpr std::string_view kOrderNotOpen = "Adisyon açık değil";
inline constexpr std::string_view kItemsChanged = "Adisyon değişti, lütfen yeniden deneyin";
inline constexpr std::string_view kNoOpenOrder = "Bu masada açık adisyon yok.";
inline constexpr std::string_view kNotPaid = "Ödeme tamamlanmadan adisyon kapatılamaz.";
inline constexpr std::string_view kOverpaid = "Ödemeler hesap tutarını aşıyor.";
inline constexpr std::string_view kInvalidPercent = "Geçersiz yüzde";
inline constexpr std::string_view kInvalidAmount = "Geçerli bir tutar girin.";
inline constexpr std::string_view kInvalidPaymentMethod = "Geçersiz ödeme yöntemi";
inline constexpr std::string_view kInvalidMovementType = "Geçersiz hareket türü";
inline constexpr std::string_view kInvalidRequest = "Geçersiz istek";
inline constexpr std::string_view kTablesWaitingForBill =
    "Hesap bekleyen masalar var. Ödemelerini tamamlayıp adisyonlarını kapatın.";
inline constexpr std::string_view kDayAlreadyClosed = "Gün sonu başka bir cihazda zaten kapatıldı.";
inline constexpr std::string_view kDayEndBeforeStart =
    "Gün sonu, iş gününün başlangıcından önce kapatılamaz.";

// 400 with the code a raised exception carries in the hosted database.
http::ApiError refused(std::string_view message);
// 401 for the anonymous key, 403 for a signed-in caller whose role may not.
http::ApiError forbidden(bool signed_in);

}  // namespace lunavera::rpc::refusals
