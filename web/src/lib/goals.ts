// The working day people aim at: eight hours, and the time beyond it.

export const DAILY_GOAL_SECONDS = 8 * 3600;

export interface GoalStatus {
  /** Share of the goal reached, 0 to 1 (capped). */
  share: number;
  /** Seconds still missing to the goal (0 once reached). */
  remaining: number;
  /** Seconds beyond the goal (0 until reached). */
  overtime: number;
}

export function goalStatus(seconds: number, goal = DAILY_GOAL_SECONDS): GoalStatus {
  const s = Math.max(0, seconds);
  return { share: Math.min(1, s / goal), remaining: Math.max(0, goal - s), overtime: Math.max(0, s - goal) };
}
