// Shows how many activity records the server holds.
(async () => {
  const status = document.getElementById('status');
  try {
    const res = await fetch('/api/Activity/activity_db_info/1/');
    if (!res.ok) throw new Error(res.status);
    const info = await res.json();
    status.textContent = `記録数: ${info.count}（${info.startTime || '-'} 〜 ${info.endTime || '-'}）`;
  } catch (e) {
    status.textContent = '';
  }
})();
