#pragma once

// Every key of the progress store, written once. Formats take plain decimal integers:
// grade 1-6, drill 1-30, question 1-10, fish tag 1000-1009. All values are 32-bit integers.
namespace yomineko::keys {

inline constexpr const char* kSelectedGrade = "selectedGrade";   // 1-6, last grade chosen
inline constexpr const char* kSelectedDrill = "selectedDrill";   // 1-30, last drill chosen
inline constexpr const char* kWhereFrom = "whereFrom";           // WhereFrom.h: 2 menu shown, 3 quiz shown, 1 home consumed a 2
inline constexpr const char* kNot568 = "not568";                 // screen class 0, 1, 2
inline constexpr const char* kBack = "back";                     // 1 = the quiz was just left
inline constexpr const char* kGuide = "guide";                   // 1 = the quiz guide balloon was dismissed

inline constexpr const char* kQuestionClearFormat = "question%d_%d_%d_is_clear"; // (g, d, q) 0/1
inline constexpr const char* kDrillLevelFormat = "question%d-%d";                // (g, d) stamp 0-3
inline constexpr const char* kGradeClearFormat = "grade%d_isclear";              // (g) 0/1
inline constexpr const char* kCatStatusFormat = "catstatus%d";                   // (g) 0-11
inline constexpr const char* kOldTotalScoreFormat = "oldTotalScore%d";           // (g) points 0-90 at last visit
inline constexpr const char* kOldTotalFormat = "oldtotal%d";                     // (g) fish pairs 0-9 on the plate
inline constexpr const char* kFishSelectedFormat = "%disselected";               // (fish tag) 0/1
inline constexpr const char* kAnsweredOnDayFormat = "answeredOnDay%d";           // (day since 1970-01-01) questions answered, right or wrong

// The children who share the device, kept in the first child's store (the store that was
// there before there were children). Slots 1-4; slot 1 is always the first child, whose
// progress is that store itself; the others' stores are in folders named by their id.
// Absent (0 children) means one child and nothing to show.
inline constexpr const char* kChildCount = "childCount";                         // 0 or 2-4 (0 = only the first child)
inline constexpr const char* kChildActive = "childActive";                       // slot 1-4 of the child playing now (0 = 1)
inline constexpr const char* kChildNextId = "childNextId";                       // id the next added child gets (ids never reused)
inline constexpr const char* kChildIdFormat = "child%d_id";                      // (slot) store id; slot 1 = 1
inline constexpr const char* kChildNameFormat = "child%d_name";                  // (slot) text: the name
inline constexpr const char* kChildColourFormat = "child%d_colour";              // (slot) 0-3 in the children's colour table
inline constexpr const char* kRemovingChildFormat = "removingChild%d";           // (id) 1 = out of the list, its store being removed

// Remembered misses, per question (g, d, q); all absent (0) until the question is first missed.
inline constexpr const char* kReviewMissesFormat = "review%d_%d_%d_misses";      // times missed
inline constexpr const char* kReviewLastMissFormat = "review%d_%d_%d_lastmiss";  // day number of the last miss
inline constexpr const char* kReviewBoxFormat = "review%d_%d_%d_box";            // 0 never missed, 1-5 due, 6 learned
inline constexpr const char* kReviewBoxDayFormat = "review%d_%d_%d_boxday";      // day number the box was set
// The start of every cleared flag of grade g.
inline constexpr const char* kQuestionClearPrefixFormat = "question%d_";             // (g)
// The start every remembered-miss key of grade g shares (and no other key has).
inline constexpr const char* kReviewGradePrefixFormat = "review%d_";                // (g)
// The start of every drill level key of grade g.
inline constexpr const char* kDrillLevelPrefixFormat = "question%d-";              // (g)
// The start of every day count of answers.
inline constexpr const char* kAnsweredOnDayPrefix = "answeredOnDay";
inline constexpr const char* kReviewPlay = "reviewPlay";   // 1 = the next quiz plays the grade's review (consumed)
inline constexpr const char* kGentleMode = "gentleMode";   // 1 = bells rest, no question times out

} // namespace yomineko::keys
