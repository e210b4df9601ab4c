#pragma once

// How much there is to learn: six school grades, 30 drills a grade, ten questions a drill,
// ten fish a question, and a stamp of 1 to 3 for each finished drill. Every screen and
// record counts with these.
namespace yomineko::curriculum {

inline constexpr int kFirstGrade = 1;
inline constexpr int kLastGrade = 6;
inline constexpr int kGrades = kLastGrade - kFirstGrade + 1;
inline constexpr int kDrillsPerGrade = 30;
inline constexpr int kQuestionsPerDrill = 10;
inline constexpr int kFishPerQuestion = 10;
// A drill's level ("question<g>-<d>"): 0 not finished, else its stamp; the grade's points
// are the sum of its levels.
inline constexpr int kTopLevel = 3;
inline constexpr int kPointsPerGrade = kTopLevel * kDrillsPerGrade;
// A play's stamp for its cleared questions: 3 for all ten, 2 from this many, else 1.
inline constexpr int kSecondStampFrom = 8;
constexpr int stampFor(int clearedCount) {
    if (clearedCount >= kQuestionsPerDrill) return kTopLevel;
    return clearedCount >= kSecondStampFrom ? 2 : 1;
}

constexpr bool isGrade(int grade) { return grade >= kFirstGrade && grade <= kLastGrade; }
// Drills of grade (0 for a number that is no grade).
constexpr int drillsOf(int grade) { return isGrade(grade) ? kDrillsPerGrade : 0; }

} // namespace yomineko::curriculum
