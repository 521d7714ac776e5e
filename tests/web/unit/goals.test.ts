// The eight-hour day.
import { DAILY_GOAL_SECONDS, goalStatus } from '../../../web/src/lib/goals';

test.each([
  [0, 0, DAILY_GOAL_SECONDS, 0],
  [6 * 3600, 0.75, 2 * 3600, 0],
  [8 * 3600, 1, 0, 0],
  [9.5 * 3600, 1, 0, 1.5 * 3600],
  [-10, 0, DAILY_GOAL_SECONDS, 0],
])('%i s of work: %f of the goal, %i s to go, %i s beyond', (seconds, share, remaining, overtime) => {
  expect(goalStatus(seconds)).toEqual({ share, remaining, overtime });
});
